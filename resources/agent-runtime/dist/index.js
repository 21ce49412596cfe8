'use strict';

// The local agent runtime. It listens on 127.0.0.1 only, answers nothing without the launch's
// bearer token and logs neither its environment nor anything the user said.

const http = require('node:http');
const { isAuthorized } = require('tuskel-agent-support');
const { runAgent } = require('./agent-loop');
const { TOOLS } = require('./agent-tools');

const RUNTIME_ID = 'open-dozuve';
const PROFILES = new Set(['tuskel-pro', 'tuskel-files', 'tuskel-pro-canary']);
const AGENT_ROUTE = /^\/agents\/([^/]+)\/(text|stream)$/;
const MAX_BODY_BYTES = 524288;

const port = Number.parseInt(process.env.TUSKEL_AGENT_PORT || '', 10);
const agentToken = process.env.TUSKEL_AGENT_TOKEN || '';
if (!Number.isInteger(port) || port <= 0 || port > 65535) {
  process.stderr.write('tuskel-agent: TUSKEL_AGENT_PORT is not a port\n');
  process.exit(64);
}
if (agentToken.length === 0) {
  process.stderr.write('tuskel-agent: no token given\n');
  process.exit(64);
}

function sendJSON(response, status, body) {
  const text = JSON.stringify(body);
  response.writeHead(status, {
    'Content-Type': 'application/json; charset=utf-8',
    'Content-Length': Buffer.byteLength(text),
    'Cache-Control': 'no-store',
  });
  response.end(text);
}

function health() {
  return { status: 'ok', ready: true, runtime: RUNTIME_ID, agent: 'tuskel-pro' };
}

// The built-in tools of the agent loop; no integration server runs inside this runtime.
function mcpStatus() {
  const tools = Object.entries(TOOLS).map(([name, tool]) => ({
    name,
    description: tool.describe,
    available: true,
    readOnly: !tool.proposes,
    executionLane: name === 'web_search' ? 'web' : 'local_files',
    requiresConfirmation: Boolean(tool.proposes),
  }));
  return { servers: [], totalTools: tools.length, tools };
}

const server = http.createServer((request, response) => {
  if (!isAuthorized(request.headers.authorization, agentToken)) {
    sendJSON(response, 401, { error: 'Unauthorized' });
    request.resume();
    return;
  }
  const path = (request.url || '').split('?')[0];
  if (request.method === 'GET' && path === '/health') return sendJSON(response, 200, health());
  if (request.method === 'GET' && path === '/mcp/status') return sendJSON(response, 200, mcpStatus());
  const agentRoute = request.method === 'POST' ? AGENT_ROUTE.exec(path) : null;
  const chunks = [];
  let received = 0;
  request.on('data', (chunk) => {
    received += chunk.length;
    if (received > MAX_BODY_BYTES) request.destroy();
    else if (agentRoute) chunks.push(chunk);
  });
  request.on('end', () => {
    if (!agentRoute || !PROFILES.has(agentRoute[1])) return sendJSON(response, 404, { error: 'Not found' });
    const body = parseAgentBody(Buffer.concat(chunks));
    if (!body) return sendJSON(response, 400, { error: 'The body must be a JSON object with a text "input".' });
    if (agentRoute[2] === 'text') return answerText(body, response);
    return answerStream(body, response);
  });
});

function parseAgentBody(bytes) {
  try {
    const body = JSON.parse(bytes.toString('utf8'));
    return body && typeof body === 'object' && !Array.isArray(body) && typeof body.input === 'string' ? body : null;
  } catch {
    return null;
  }
}

// The run stops when the application hangs up before the answer.
function abortOnHangUp(response) {
  const controller = new AbortController();
  response.on('close', () => {
    if (!response.writableFinished) controller.abort();
  });
  return controller.signal;
}

async function answerText(body, response) {
  const signal = abortOnHangUp(response);
  try {
    sendJSON(response, 200, await runAgent(body, { signal }));
  } catch (error) {
    if (!response.destroyed) sendJSON(response, 502, { error: failureText(error) });
  }
}

async function answerStream(body, response) {
  const signal = abortOnHangUp(response);
  response.writeHead(200, {
    'Content-Type': 'text/event-stream; charset=utf-8',
    'Cache-Control': 'no-store',
    Connection: 'keep-alive',
  });
  const emit = (event) => {
    if (!response.destroyed) response.write(`data: ${JSON.stringify(event)}\n\n`);
  };
  try {
    await runAgent(body, { emit, signal });
  } catch (error) {
    emit({ type: 'error', message: failureText(error) });
  }
  if (!response.destroyed) response.end();
}

// Our own words for a failure; never the user's request or a tool's content.
function failureText(error) {
  return error && error.name === 'LocalAPIError' ? error.message : 'The agent run failed.';
}

server.headersTimeout = 10000;
server.requestTimeout = 120000;
server.on('error', (error) => {
  process.stderr.write(`tuskel-agent: cannot listen (${error.code || 'error'})\n`);
  process.exit(error.code === 'EADDRINUSE' ? 3 : 1);
});
server.listen({ host: '127.0.0.1', port, exclusive: true });

function stop() {
  server.close(() => process.exit(0));
  server.closeAllConnections?.();
  setTimeout(() => process.exit(0), 500).unref();
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);

// The application also asks the kernel to end this process with it; this covers a parent that
// went away before that took effect.
const parent = process.ppid;
setInterval(() => {
  if (process.ppid !== parent) stop();
}, 1000).unref();
