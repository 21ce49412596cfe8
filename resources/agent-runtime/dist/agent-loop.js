'use strict';

// The agent loop: the model is asked, one JSON-mode chat completion per turn, for either a tool
// call or the answer; tool results go back to it until it answers, at most eight tool calls per
// request. A change the model asks for ends the run as a proposal that waits for the user; the
// run that carries out the user's confirmation goes on with the request from there.

const crypto = require('node:crypto');
const path = require('node:path');
const { chatCompletion } = require('./local-api');
const { TOOLS, ToldError, scopeOf, runTool, runConfirmed, reissue, proposals } = require('./agent-tools');

const MAX_TOOL_CALLS = 8;
const MAX_RESULT_CHARS = 24000;
// Earlier questions and answers of a conversation, kept in memory only, so that a follow-up such
// as "move the first one" has its context; bounded in conversations and in turns.
const MAX_CONVERSATIONS = 20;
const MAX_REMEMBERED_MESSAGES = 12;
const conversations = new Map();

function remembered(conversationId) {
  return conversations.get(conversationId) || [];
}

function remember(conversationId, question, answer) {
  const messages = [...remembered(conversationId), { role: 'user', content: question }, { role: 'assistant', content: JSON.stringify({ answer }) }];
  conversations.delete(conversationId);
  conversations.set(conversationId, messages.slice(-MAX_REMEMBERED_MESSAGES));
  while (conversations.size > MAX_CONVERSATIONS) conversations.delete(conversations.keys().next().value);
}

function systemPrompt(scope) {
  const tools = Object.values(TOOLS).map((tool) => `- ${tool.describe}`).join('\n');
  return [
    'You are the Ploxen agent on the user\'s computer. You work with these tools:',
    tools,
    `Paths may be absolute, start with ~, or be relative to ${scope.workspace}.`,
    `You may use only these folders: ${scope.roots.join(', ')}.`,
    scope.readOnly
      ? 'This request may only read: propose no change.'
      : 'Changes are proposals; the user confirms them. Propose one change at a time: once the user confirmed it you are asked to go on, and then propose the next change the request needs, or answer briefly with what was done and what is left.',
    'When find_files says its matches are tied, ask the user which one they mean before you propose a change of it.',
    'Answer with one JSON object and nothing else: {"tool": name, "args": {...}} to use a tool, or',
    '{"answer": text} when you can answer. Name files by their real names from the tool results.',
  ].join('\n');
}

// Keys other than "answer" under which a model puts its reply ({"response": "..."}).
const ANSWER_KEYS = ['answer', 'response', 'reply', 'message', 'text', 'content'];

// The JSON of a model turn, also inside a Markdown code fence; undefined when it is none.
function parsedJSON(text) {
  const fenced = /^```(?:json)?\s*([\s\S]*?)\s*```$/i.exec(text);
  try {
    return JSON.parse(fenced ? fenced[1] : text);
  } catch {
    return undefined;
  }
}

// What the model said: a tool call, or an answer. Plain words are its answer as written; JSON
// that is neither a tool call nor an answer ({"intent":"none"}, a cut-off object) is no answer at
// all, never passed on as if it were one.
function readTurn(content) {
  const text = typeof content === 'string' ? content.trim() : '';
  const parsed = parsedJSON(text);
  if (parsed === undefined) {
    const looksLikeJSON = /^(?:[{[]|```)/.test(text);
    return { answer: looksLikeJSON ? '' : text, readable: !looksLikeJSON && text !== '' };
  }
  if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) {
    if (typeof parsed.tool === 'string' && parsed.tool) {
      return { tool: parsed.tool, args: parsed.args && typeof parsed.args === 'object' ? parsed.args : {} };
    }
    const key = ANSWER_KEYS.find((name) => typeof parsed[name] === 'string' && (name === 'answer' || parsed[name].trim()));
    if (key) return { answer: parsed[key], readable: parsed[key].trim() !== '' };
  }
  if (typeof parsed === 'string' && parsed.trim()) return { answer: parsed.trim(), readable: true };
  return { answer: '', readable: false };
}

const NOTHING_DONE = {
  move_file: 'Nothing was moved',
  create_folder: 'No folder was made',
  undo_file_operation: 'Nothing was undone',
};

// The tool a confirmation id was issued for ("tool:<hex>"); a move for any other.
function confirmedTool(id) {
  const tool = String(id).split(':')[0];
  return Object.prototype.hasOwnProperty.call(NOTHING_DONE, tool) ? tool : 'move_file';
}

// What a confirmed change did, as its tool result: the change the proposal showed and, for an
// undo, what the application put back.
function confirmedOutput(done) {
  const answer = done.answer && typeof done.answer === 'object' ? done.answer : {};
  if (done.tool === 'undo_file_operation') {
    return {
      status: 'done',
      restored: Array.isArray(answer.restored) ? answer.restored : [],
      removedCopies: Array.isArray(answer.removedCopies) ? answer.removedCopies : [],
      removedFolders: Array.isArray(answer.removedFolders) ? answer.removedFolders : [],
    };
  }
  return { status: 'done', ...done.args };
}

// The application's own sentence for what it did, when it gave one.
function confirmedText(done) {
  const answer = done.answer && typeof done.answer === 'object' ? done.answer : {};
  if (typeof answer.message === 'string' && answer.message.trim()) return answer.message.trim();
  if (done.tool === 'create_folder') {
    return `Created the folder ${path.basename(done.args.path)} in ${path.basename(path.dirname(done.args.path))}.`;
  }
  if (done.tool === 'undo_file_operation') return 'Undid the last file change.';
  return `Moved ${path.basename(done.args.sourcePath)} to ${path.basename(path.dirname(done.args.destinationPath))}.`;
}

// A move that stays in its folder gives the item a new name: a rename, and said as one.
function renames(move) {
  return Boolean(move && typeof move.sourcePath === 'string' && typeof move.destinationPath === 'string'
    && path.dirname(move.sourcePath) === path.dirname(move.destinationPath)
    && path.basename(move.sourcePath) !== path.basename(move.destinationPath));
}

function proposedText(output) {
  // The item and the folder it goes in by their names: the card shows the whole paths.
  if (output.tool === 'create_folder') {
    return `I can create the folder ${output.name} in ${path.basename(path.dirname(output.path))} once you confirm.`;
  }
  if (output.tool === 'undo_file_operation') return 'I can undo the last file change once you confirm.';
  if (renames(output)) {
    return `I can rename ${path.basename(output.sourcePath)} to ${path.basename(output.destinationPath)} once you confirm.`;
  }
  return `I can move ${path.basename(output.sourcePath)} to ${path.basename(path.dirname(output.destinationPath))} once you confirm.`;
}

function clipped(value) {
  const text = JSON.stringify(value);
  return text.length > MAX_RESULT_CHARS ? `${text.slice(0, MAX_RESULT_CHARS)}…` : text;
}

// Where a request stood when it proposed a change, by the proposal's confirmation id: once the
// user confirms that change, the request goes on from there. Bounded, and forgotten with the
// proposal's lifetime.
const MAX_CONTINUATIONS = 20;
const CONTINUATION_LIFETIME_MS = 10 * 60 * 1000;
const continuations = new Map();

function keepContinuation(id, continuation) {
  const now = Date.now();
  for (const [key, kept] of continuations) {
    if (now - kept.keptAt > CONTINUATION_LIFETIME_MS) continuations.delete(key);
  }
  continuations.set(id, { ...continuation, keptAt: now });
  while (continuations.size > MAX_CONTINUATIONS) continuations.delete(continuations.keys().next().value);
}

function takeContinuation(id) {
  const kept = continuations.get(id);
  continuations.delete(id);
  return kept && Date.now() - kept.keptAt <= CONTINUATION_LIFETIME_MS ? kept : null;
}

// Whether two tool calls ask for the same change: the same tool with the same arguments, leaving
// out "more", which only says that the request goes on.
function sameCall(one, other) {
  const text = (call) => {
    const args = call.args && typeof call.args === 'object' ? call.args : {};
    const kept = Object.keys(args).filter((key) => key !== 'more').sort();
    return `${call.tool}|${JSON.stringify(kept.map((key) => [key, args[key]]))}`;
  };
  return text(one) === text(other);
}

// The model's turns of one request, from `messages`, until it answers, proposes a change or has
// used its tool calls: the text the request ends with. `confirmed` is the change the user just
// confirmed, when the request goes on after one: the model asking for it again has nothing left
// to do, and the request ends with nothing more to say rather than run or offer it twice.
async function runTurns(messages, { scope, context, signal, call, result, propose, confirmed }) {
  // What could not be read for its kind, and a search that could not be made, are the runtime's
  // to tell, whatever the model makes of them.
  const toTell = [];
  const told = (text) => {
    const untold = toTell.filter((sentence) => !text.includes(sentence));
    return untold.length === 0 ? text : [text.trim(), ...untold].filter((part) => part).join('\n\n');
  };
  for (let calls = 0; ; ) {
    if (signal && signal.aborted) throw new Error('aborted');
    const content = await chatCompletion(messages, { signal });
    const turn = readTurn(content);
    if (turn.answer !== undefined) return told(turn.answer);
    if (confirmed && sameCall(turn, confirmed)) return told('');
    if (calls >= MAX_TOOL_CALLS) return told('I stopped after eight tool calls without an answer.');
    calls += 1;
    const id = call(turn.tool, turn.args);
    let output;
    let isError = false;
    try {
      output = await runTool(turn.tool, turn.args, scope, context);
    } catch (error) {
      output = { error: error.message };
      isError = true;
      if (error instanceof ToldError) {
        Object.assign(output, error.details);
        if (!toTell.includes(error.message)) toTell.push(error.message);
      }
    }
    result(id, turn.tool, output, isError);
    // What the application says itself ("the last change cannot be undone") ends the request.
    if (!isError && output && typeof output.told === 'string') return output.told;
    if (!isError && output && output.requiresConfirmation) {
      // The request goes on once this change is confirmed, whether or not the model said it
      // needs more: a request of several changes is never left half done without a word.
      propose(output.confirmationId, [...messages, { role: 'assistant', content }], { tool: turn.tool, args: turn.args });
      return proposedText(output);
    }
    messages.push({ role: 'assistant', content });
    messages.push({ role: 'user', content: `Result of ${turn.tool}: ${clipped(output)}` });
  }
}

// Runs one request. `emit(event)` receives each event as the stream sends it; the returned object
// is the text request's whole answer.
async function runAgent(body, { emit = () => {}, signal } = {}) {
  const input = body.input;
  const options = body.options && typeof body.options === 'object' ? body.options : {};
  const conversationId = typeof options.conversationId === 'string' && options.conversationId
    ? options.conversationId
    : crypto.randomUUID();
  const scope = await scopeOf(options);
  const toolCalls = [];
  const toolResults = [];
  const context = { signal };

  const call = (toolName, args) => {
    const toolCallId = `call_${crypto.randomBytes(8).toString('hex')}`;
    toolCalls.push({ toolCallId, toolName, input: args });
    emit({ type: 'tool-call', toolCallId, toolName, args });
    return toolCallId;
  };
  const result = (toolCallId, toolName, output, isError) => {
    toolResults.push({ toolCallId, toolName, output, isError });
    emit({ type: isError ? 'tool-output-error' : 'tool-result', toolCallId, toolName, output, isError });
  };
  const finish = (text) => {
    emit({ type: 'finish', text, conversationId });
    return { text, toolCalls, toolResults, conversationId, metadata: {} };
  };

  if (typeof options.confirmedActionId === 'string' && options.confirmedActionId) {
    const id = options.confirmedActionId;
    const tool = confirmedTool(id);
    // The change its card showed, which the application hands back with the confirmation: what
    // this runtime no longer holds (it was started anew since) is proposed again from it.
    const handed = options.confirmedChange && typeof options.confirmedChange === 'object' && !Array.isArray(options.confirmedChange)
      ? options.confirmedChange
      : null;
    // The call names the change it carries out (a move, or a rename within one folder), so that
    // what shows while it runs is that change.
    const pending = proposals.get(id);
    const shown = pending ? pending.args : handed || {};
    const callId = call(tool, { ...shown, confirmedActionId: id });
    let done;
    try {
      if (!pending && handed) await reissue(id, handed, scope, context);
      done = await runConfirmed(id, context);
    } catch (error) {
      result(callId, tool, { error: error.message }, true);
      return finish(`${tool === 'move_file' && renames(shown) ? 'Nothing was renamed' : NOTHING_DONE[tool]}: ${error.message}`);
    }
    const output = confirmedOutput(done);
    result(callId, done.tool, output, false);
    const doneText = confirmedText(done);
    // The request the change was part of goes on, with what the change did: the next change it
    // needs waits for the user in turn, or the model says what was done and what is left.
    const continuation = takeContinuation(id);
    if (!continuation) return finish(doneText);
    const messages = [
      ...continuation.messages,
      { role: 'user', content: `The user confirmed it. Result of ${done.tool}: ${clipped(output)}` },
    ];
    let rest;
    try {
      rest = await runTurns(messages, {
        scope: continuation.scope,
        context,
        signal,
        call,
        result,
        propose: (next, upTo, change) => keepContinuation(next, { ...continuation, messages: upTo, change }),
        confirmed: continuation.change,
      });
    } catch (error) {
      // What was done stands; the rest is said to be left.
      const reason = error && error.name === 'LocalAPIError' ? ` (${error.message})` : '';
      rest = `The agent stopped before the rest of the request${reason}.`;
    }
    // The change in the first paragraph, what the request went on to say in the next.
    const text = rest.trim() ? `${doneText}\n\n${rest.trim()}` : doneText;
    remember(continuation.conversationId, continuation.input, text);
    return finish(text);
  }

  const messages = [
    { role: 'system', content: systemPrompt(scope) },
    ...remembered(conversationId),
    { role: 'user', content: String(input) },
  ];
  const text = await runTurns(messages, {
    scope,
    context,
    signal,
    call,
    result,
    propose: (id, upTo, change) => keepContinuation(id, { messages: upTo, scope, input: String(input), conversationId, change }),
  });
  remember(conversationId, String(input), text);
  return finish(text);
}

module.exports = { runAgent, MAX_TOOL_CALLS };
