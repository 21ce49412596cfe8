'use strict';

// The tools of the agent loop. Reads happen here, inside the allowed folders only: every path is
// resolved with its links (realpath) before it is checked, and hidden names are never listed,
// read or searched. Nothing here writes: a move, a new folder or an undo comes back as a proposal
// with a confirmation id, and runs only in a later request that carries that id (through the
// application's write routes, which keep what each change did so that it can be undone). There is
// no shell and no delete.

const fs = require('node:fs/promises');
const path = require('node:path');
const crypto = require('node:crypto');
const { getJSON, postJSON } = require('./local-api');

const MAX_READ_BYTES = 200 * 1024;
// How much of a file is looked at to tell its kind.
const SNIFFED_BYTES = 4096;
const MAX_LISTED = 500;
const MAX_MATCHES = 50;
const MAX_VISITS = 5000;
const MAX_DEPTH = 8;
// The most the names of one find may take in the request that asks the application about them:
// the application reads requests of at most 512 KB, head included.
const MAX_NAME_BYTES = 480 * 1024;
const PROPOSAL_LIFETIME_MS = 10 * 60 * 1000;
const MAX_PROPOSALS = 100;

class ToolError extends Error {}

function home() {
  return process.env.HOME || '/';
}

async function realOrNull(candidate) {
  try {
    return await fs.realpath(candidate);
  } catch {
    return null;
  }
}

function isInside(child, parent) {
  const relative = path.relative(parent, child);
  return relative === '' || (!relative.startsWith('..') && !path.isAbsolute(relative));
}

function hasHiddenPart(absolute, root) {
  return path.relative(root, absolute).split(path.sep).some((name) => name.startsWith('.') && name !== '.');
}

// The allowed folders, resolved; the workspace (or the request's root when it lies inside them).
async function scopeOf(options = {}) {
  const listed = (process.env.TUSKEL_OPEN_DOZUVE_ALLOWED_ROOTS || home()).split(':').filter((entry) => path.isAbsolute(entry));
  const roots = [];
  for (const entry of listed) {
    const real = await realOrNull(entry);
    if (real && !roots.includes(real)) roots.push(real);
  }
  const workspaceDefault = (await realOrNull(process.env.TUSKEL_OPEN_DOZUVE_WORKSPACE || home())) || roots[0] || home();
  let workspace = workspaceDefault;
  if (typeof options.workspaceRoot === 'string' && path.isAbsolute(options.workspaceRoot)) {
    const asked = await realOrNull(options.workspaceRoot);
    if (asked && roots.some((root) => isInside(asked, root))) workspace = asked;
  }
  const readOnly = options.permissionScope === 'read_only';
  return { roots, writeRoots: await writeRootsOf(roots), workspace, readOnly };
}

// The folders a move may take from and put into, as the application names them (the home itself
// is only read); the allowed folders when it names none.
async function writeRootsOf(roots) {
  const listed = (process.env.TUSKEL_OPEN_DOZUVE_WRITE_ROOTS || '').split(':').filter((entry) => path.isAbsolute(entry));
  if (listed.length === 0) return roots;
  const writeRoots = [];
  for (const entry of listed) {
    const real = await realOrNull(entry);
    if (real && !writeRoots.includes(real)) writeRoots.push(real);
  }
  return writeRoots;
}

function expand(given, scope) {
  if (typeof given !== 'string' || given.trim() === '') return scope.workspace;
  const text = given.trim();
  if (text === '~') return home();
  if (text.startsWith('~/')) return path.join(home(), text.slice(2));
  return path.isAbsolute(text) ? text : path.join(scope.workspace, text);
}

// The real path of `given` when it lies in an allowed folder and names nothing hidden.
async function allowedPath(given, scope) {
  const real = await realOrNull(expand(given, scope));
  if (!real) throw new ToolError('That path does not exist.');
  const root = scope.roots.find((candidate) => isInside(real, candidate));
  if (!root) throw new ToolError('That path is outside the folders the assistant may use.');
  if (hasHiddenPart(real, root)) throw new ToolError('Hidden files and folders are not used.');
  return real;
}

function entryOf(folder, dirent, stat) {
  return {
    path: path.join(folder, dirent.name),
    name: dirent.name,
    kind: dirent.isDirectory() ? 'folder' : 'file',
    size: stat && dirent.isFile() ? stat.size : undefined,
    modifiedAt: stat ? stat.mtime.toISOString() : undefined,
  };
}

async function visibleEntries(folder) {
  const dirents = await fs.readdir(folder, { withFileTypes: true });
  return dirents
    .filter((dirent) => !dirent.name.startsWith('.') && (dirent.isFile() || dirent.isDirectory()))
    .sort((a, b) => a.name.localeCompare(b.name));
}

async function listDirectory(args, scope) {
  const folder = await allowedPath(args.path, scope);
  const stat = await fs.stat(folder);
  if (!stat.isDirectory()) throw new ToolError('That path is not a folder.');
  const entries = [];
  for (const dirent of (await visibleEntries(folder)).slice(0, MAX_LISTED)) {
    const entryStat = await fs.stat(path.join(folder, dirent.name)).catch(() => null);
    entries.push(entryOf(folder, dirent, entryStat));
  }
  return { path: folder, entries, truncated: entries.length === MAX_LISTED };
}

// A failure the runtime tells the user itself, below the model's answer, whatever the model makes
// of it; `details` go into the tool's result beside the error.
class ToldError extends ToolError {
  constructor(message, details = {}) {
    super(message);
    this.details = details;
  }
}

// A file that holds no text the model could be given: what it is, said to the model and, with the
// answer, to the user.
class UnreadableFileError extends ToldError {
  constructor(message) {
    super(message, { unreadable: true });
  }
}

async function headOf(file) {
  const handle = await fs.open(file, 'r');
  try {
    const head = Buffer.alloc(SNIFFED_BYTES);
    const { bytesRead } = await handle.read(head, 0, SNIFFED_BYTES, 0);
    return head.subarray(0, bytesRead);
  } finally {
    await handle.close();
  }
}

// The bytes as text: UTF-8, else a one-byte encoding (Latin-1) where no control character but
// the layout ones stands among them; null for bytes that are no text (a NUL, or other controls).
function textOf(bytes) {
  if (bytes.includes(0)) return null;
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    const layout = new Set([0x09, 0x0a, 0x0c, 0x0d]);
    if (bytes.some((byte) => (byte < 0x20 && !layout.has(byte)) || byte === 0x7f)) return null;
    return bytes.toString('latin1');
  }
}

// A document as its text, never its bytes: a PDF (its pages are compressed, so its words are not
// in its bytes) through the application's PDF reader, a text file as it is; any other kind is
// refused as what it is.
async function readFile(args, scope, context) {
  const file = await allowedPath(args.path, scope);
  const stat = await fs.stat(file);
  if (!stat.isFile()) throw new ToolError('That path is not a file.');
  const name = path.basename(file);
  const head = await headOf(file);
  if (path.extname(file).toLowerCase() === '.pdf' || head.subarray(0, 5).toString('latin1') === '%PDF-') {
    const read = await postJSON('/agent/files/read', { path: file }, { signal: context && context.signal });
    if (!read.readable || typeof read.content !== 'string') {
      throw new UnreadableFileError(typeof read.reason === 'string' && read.reason ? read.reason : `${name} has no text Ploxen can read.`);
    }
    return { path: file, size: stat.size, kind: 'pdf', content: read.content };
  }
  const unreadable = `${name} is not a text file or a PDF, so Ploxen cannot read it.`;
  if (head.includes(0)) throw new UnreadableFileError(unreadable);
  if (stat.size > MAX_READ_BYTES) throw new ToolError('That file is larger than 200 KB.');
  const content = textOf(await fs.readFile(file));
  if (content === null) throw new UnreadableFileError(unreadable);
  return { path: file, size: stat.size, content };
}

// The visible files and folders below `start`, breadth first: at most MAX_VISITS of them, MAX_DEPTH
// folders deep, and as many names as `budget` bytes of them hold; `cut` when it stopped at one of
// these limits. Links are not followed (readdir reports them as links, which are not visible
// entries).
async function walk(start, budget) {
  const visited = [];
  const queue = [{ folder: start, depth: 0 }];
  let bytes = 0;
  while (queue.length > 0) {
    const { folder, depth } = queue.shift();
    let dirents;
    try {
      dirents = await visibleEntries(folder);
    } catch {
      continue;
    }
    for (const dirent of dirents) {
      bytes += Buffer.byteLength(JSON.stringify(dirent.name)) + 1;
      if (visited.length >= MAX_VISITS || bytes > budget) return { visited, cut: true };
      visited.push({ folder, dirent });
      if (dirent.isDirectory() && depth + 1 < MAX_DEPTH) queue.push({ folder: path.join(folder, dirent.name), depth: depth + 1 });
    }
  }
  return { visited, cut: false };
}

// The files (or folders) the query names, as the application reads a file named in words: the
// walk's names go to the application, which answers with those that answer the words best, and
// whether several answer alike ("tied") where the words ask for one. A search the application
// could not answer is said so, to the model and to the user: never as nothing found.
async function findFiles(args, scope, context) {
  const query = typeof args.query === 'string' ? args.query.trim() : '';
  if (!query) throw new ToolError('Say what to look for.');
  const start = await allowedPath(args.path, scope);
  const { visited, cut } = await walk(start, MAX_NAME_BYTES - Buffer.byteLength(JSON.stringify(query)));
  const names = (folders) => visited.filter(({ dirent }) => dirent.isDirectory() === folders).map(({ dirent }) => dirent.name);
  let answer;
  try {
    answer = await postJSON('/agent/files/match', { query, files: names(false), folders: names(true) }, { signal: context && context.signal });
  } catch (error) {
    if (!error || error.name !== 'LocalAPIError') throw error;
    throw new ToldError(`Ploxen could not search your files. ${error.message}`, { success: false });
  }
  const listed = (value) => (Array.isArray(value) && value.every((name) => typeof name === 'string') ? value : null);
  const [files, folders, words, kinds] = ['files', 'folders', 'words', 'kinds'].map((key) => listed(answer[key]));
  if (!files || !folders || !words || !kinds) {
    throw new ToldError('Ploxen could not search your files. The application gave no readable answer.', { success: false });
  }
  if (words.length === 0 && kinds.length === 0) throw new ToolError('Say what to look for.');
  const found = { file: new Set(files), folder: new Set(folders) };
  const matches = [];
  for (const { folder, dirent } of visited) {
    if (matches.length >= MAX_MATCHES) break;
    const kind = dirent.isDirectory() ? 'folder' : 'file';
    if (!found[kind].has(dirent.name)) continue;
    const stat = await fs.stat(path.join(folder, dirent.name)).catch(() => null);
    const entry = entryOf(folder, dirent, stat);
    matches.push({ path: entry.path, name: entry.name, kind: entry.kind, modifiedAt: entry.modifiedAt });
  }
  const result = { path: start, query: args.query, matches };
  if (answer.tied === true) result.tied = true;
  // Not every file was looked at: the model may say so rather than that there is none.
  if (cut) result.truncated = true;
  return result;
}

async function webSearch(args, _scope, context) {
  const query = typeof args.query === 'string' ? args.query.trim() : '';
  if (!query) throw new ToolError('Say what to search for.');
  return postJSON('/agent/web/search', { query }, { signal: context.signal });
}

// What the user has in front of them, as the application reads it while their request runs: the
// browser tab in front, and the files picked in the file manager. The application's answer is the
// result, a failure ("success": false) included.
async function activeBrowserPage(_args, _scope, context) {
  return getJSON('/agent/desktop/browser-page', { signal: context.signal });
}

async function fileManagerSelection(_args, _scope, context) {
  return getJSON('/agent/desktop/finder-selection', { signal: context.signal });
}

// Proposals waiting for the user: id -> { tool, args, createdAt }.
const proposals = new Map();

function forgetOldProposals(now) {
  for (const [id, proposal] of proposals) {
    if (now - proposal.createdAt > PROPOSAL_LIFETIME_MS) proposals.delete(id);
  }
  while (proposals.size >= MAX_PROPOSALS) proposals.delete(proposals.keys().next().value);
}

function propose(tool, args, shown) {
  const now = Date.now();
  forgetOldProposals(now);
  const confirmationId = `${tool}:${crypto.randomBytes(32).toString('hex')}`;
  proposals.set(confirmationId, { tool, args, createdAt: now });
  return { status: 'confirmation_required', requiresConfirmation: true, confirmationId, tool, ...shown };
}

function writable(real, scope) {
  return scope.writeRoots.some((root) => isInside(real, root));
}

// The move the tool may propose: the source as it really is, and a destination that is free, both
// in the folders the application changes.
async function checkedMove(args, scope) {
  if (scope.readOnly) throw new ToolError('This request may only read.');
  const source = await allowedPath(args.sourcePath, scope);
  const destination = expand(args.destinationPath, scope);
  const parent = await allowedPath(path.dirname(destination), scope);
  // The application would refuse the move when the user confirms it: no card that cannot run.
  if (![source, parent].every((real) => scope.writeRoots.some((root) => isInside(real, root)))) {
    throw new ToolError('That path is outside the folders the assistant may change.');
  }
  const target = path.join(parent, path.basename(destination));
  if (path.basename(destination).startsWith('.')) throw new ToolError('Hidden files and folders are not used.');
  if (await realOrNull(target)) throw new ToolError('Something already exists at the destination.');
  return { sourcePath: source, destinationPath: target };
}

async function proposeMove(args, scope) {
  const move = await checkedMove(args, scope);
  return propose('move_file', move, move);
}

// One new folder, by name, inside a folder that exists: no path in the name, nothing hidden,
// nothing already there.
async function checkedFolder(args, scope) {
  if (scope.readOnly) throw new ToolError('This request may only read.');
  const wanted = expand(args.path, scope);
  const name = path.basename(wanted);
  if (!name || name.startsWith('.') || /[\u0000-\u001f\u007f]/.test(name)) {
    throw new ToolError('That is not a name a folder can have.');
  }
  const parent = await allowedPath(path.dirname(wanted), scope);
  if (!(await fs.stat(parent)).isDirectory()) throw new ToolError('The folder to make it in is not a folder.');
  if (!writable(parent, scope)) throw new ToolError('That path is outside the folders the assistant may change.');
  const target = path.join(parent, name);
  if (await fs.lstat(target).catch(() => null)) throw new ToolError('Something with that name is already there.');
  return { path: target, name };
}

async function proposeFolder(args, scope) {
  const folder = await checkedFolder(args, scope);
  return propose('create_folder', { path: folder.path }, folder);
}

// The change the user's request is about, as the application reads the request and keeps the
// changes: the one its words name ("undo the copy of the tax bill"), or else the newest; what goes
// back where, and the folders it takes away again. When the application says it cannot be undone,
// or finds no change of what was named, that is the answer (`told`), never the undo of another.
async function proposeUndo(_args, scope, context) {
  if (scope.readOnly) throw new ToolError('This request may only read.');
  let last;
  try {
    last = await getJSON('/agent/files/undo', { signal: context.signal });
  } catch (error) {
    if (error && error.name === 'LocalAPIError' && error.status === 409) return { status: 'cannot_undo', told: error.message };
    throw error;
  }
  if (!last || typeof last.taskId !== 'string' || !last.taskId) throw new ToolError('There is no file change to undo.');
  const list = (value) => (Array.isArray(value) ? value : []);
  return propose('undo_file_operation', { taskId: last.taskId }, {
    taskId: last.taskId,
    moves: list(last.moves),
    removesCopies: list(last.removesCopies),
    removesFolders: list(last.removesFolders),
  });
}

// A change the user confirmed on a card that outlived the proposal: this runtime was started
// anew since (the application relaunched, the account signed out and in, the runtime stopped
// while idle or crashed), or the proposal grew too old. The card hands back the change it
// showed; it is checked as its tool checks a proposal and kept again under the card's id, and
// only a change that is still the one the card showed is kept. Nothing runs here: the
// confirmation runs it, through the application's route, which takes only its card's change.
async function reissue(confirmationId, change, scope, context) {
  const tool = String(confirmationId).split(':')[0];
  const given = change && typeof change === 'object' && !Array.isArray(change) ? change : {};
  const notShown = 'That change is no longer the one its card showed.';
  let args;
  if (tool === 'move_file') {
    args = await checkedMove(given, scope);
    if (args.sourcePath !== given.sourcePath || args.destinationPath !== given.destinationPath) throw new ToolError(notShown);
  } else if (tool === 'create_folder') {
    args = { path: (await checkedFolder(given, scope)).path };
    if (args.path !== given.path) throw new ToolError(notShown);
  } else if (tool === 'undo_file_operation') {
    if (scope.readOnly) throw new ToolError('This request may only read.');
    let last;
    try {
      last = await getJSON('/agent/files/undo', { signal: context.signal });
    } catch (error) {
      if (error && error.name === 'LocalAPIError' && error.status === 409) throw new ToolError(error.message);
      throw error;
    }
    if (!last || typeof given.taskId !== 'string' || last.taskId !== given.taskId) {
      throw new ToolError('Another file change came after the one shown; nothing was undone.');
    }
    args = { taskId: given.taskId };
  } else {
    throw new ToolError('That confirmation is not pending any more.');
  }
  const now = Date.now();
  forgetOldProposals(now);
  const proposal = { tool, args, createdAt: now };
  proposals.set(confirmationId, proposal);
  return proposal;
}

const WRITE_ROUTES = {
  move_file: '/agent/files/move',
  create_folder: '/agent/files/create-folder',
  undo_file_operation: '/agent/files/undo',
};

// The confirmed write of an earlier proposal, through the application's route, which checks the
// id against the card the user confirmed. The tool it was, what the proposal asked, and what the
// application says it did.
async function runConfirmed(confirmationId, context) {
  forgetOldProposals(Date.now());
  const proposal = proposals.get(confirmationId);
  if (!proposal) throw new ToolError('That confirmation is not pending any more.');
  proposals.delete(confirmationId);
  const answer = await postJSON(
    WRITE_ROUTES[proposal.tool],
    { ...proposal.args, confirmedActionId: confirmationId },
    { signal: context.signal },
  );
  return { tool: proposal.tool, args: proposal.args, answer };
}

const TOOLS = {
  list_directory: { run: listDirectory, describe: 'list_directory {"path"}: the visible files and folders of a folder' },
  read_file: { run: readFile, describe: 'read_file {"path"}: the text of a text file of at most 200 KB, or of a PDF' },
  find_files: {
    run: findFiles,
    describe: 'find_files {"query","path"?}: the files the words of the query name (some of them, in any order; folders when it says folder); "tied" when several answer alike and the user must say which one is meant',
  },
  web_search: { run: webSearch, describe: 'web_search {"query"}: search the web' },
  get_active_browser_page: {
    run: activeBrowserPage,
    describe: 'get_active_browser_page {}: the address and title of the page in front in the user\'s browser',
  },
  get_finder_selection: {
    run: fileManagerSelection,
    describe: 'get_finder_selection {}: the files and folders the user picked (copied) in the file manager',
  },
  move_file: {
    run: proposeMove,
    proposes: true,
    describe: 'move_file {"sourcePath","destinationPath","more"?}: propose a move; the user confirms it before it happens',
  },
  create_folder: {
    run: proposeFolder,
    proposes: true,
    describe: 'create_folder {"path","more"?}: propose a new folder (its parent must exist); the user confirms it before it happens',
  },
  undo_file_operation: {
    run: proposeUndo,
    proposes: true,
    describe: 'undo_file_operation {}: propose undoing the change the user asked to undo: the one their words name ("the copy of the tax bill"), or else the last one they made (moves it back, takes away a copy or a folder it made, or says it cannot be undone); the user confirms it before it happens',
  },
};

async function runTool(name, args, scope, context) {
  const tool = TOOLS[name];
  if (!tool) throw new ToolError(`There is no tool named ${JSON.stringify(String(name).slice(0, 60))}.`);
  return tool.run(args && typeof args === 'object' ? args : {}, scope, context);
}

module.exports = { TOOLS, ToolError, ToldError, UnreadableFileError, scopeOf, runTool, runConfirmed, reissue, proposals };
