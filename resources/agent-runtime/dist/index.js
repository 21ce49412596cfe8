'use strict';

// The local agent runtime. It listens on 127.0.0.1 only, answers nothing without the launch's
// bearer token and logs neither its environment nor anything the user said.

const http = require('node:http');
const { isAuthorized } = require('tuskel-agent-support');

const RUNTIME_ID = 'open-dozuve';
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

function mcpStatus() {
  return { servers: [], totalTools: 0, tools: [] };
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
  let received = 0;
  request.on('data', (chunk) => {
    received += chunk.length;
    if (received > MAX_BODY_BYTES) request.destroy();
  });
  request.on('end', () => sendJSON(response, 404, { error: 'Not found' }));
});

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
