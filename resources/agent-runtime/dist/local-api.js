'use strict';

// Calls into the application's loopback API: the model turns, the web search and the writes the
// user confirmed. Every request carries the token the application gave this launch, and goes to a
// loopback address only.

const http = require('node:http');

const LOOPBACK_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]', '::1']);
const MAX_ANSWER_BYTES = 4 * 1024 * 1024;

class LocalAPIError extends Error {
  constructor(message, status) {
    super(message);
    this.name = 'LocalAPIError';
    this.status = status;
  }
}

function baseURL() {
  const text = process.env.TUSKEL_LOCAL_API_URL || 'http://127.0.0.1:3142';
  let url;
  try {
    url = new URL(text);
  } catch {
    throw new LocalAPIError('The application API address is not a URL.', 0);
  }
  if (url.protocol !== 'http:' || !LOOPBACK_HOSTS.has(url.hostname)) {
    throw new LocalAPIError('The application API address is not on this computer.', 0);
  }
  return url;
}

// POSTs `body` as JSON to `path`; resolves with the parsed answer of a 2xx status, rejects with a
// LocalAPIError otherwise. `signal` aborts the call.
function postJSON(path, body, options = {}) {
  return requestJSON('POST', path, body, options);
}

// GETs `path`, answered as `postJSON` answers.
function getJSON(path, options = {}) {
  return requestJSON('GET', path, undefined, options);
}

function requestJSON(method, path, body, { signal, timeoutMs = 120000 } = {}) {
  return new Promise((resolve, reject) => {
    let target;
    try {
      target = new URL(path, baseURL());
    } catch (error) {
      reject(error);
      return;
    }
    const text = body === undefined ? '' : JSON.stringify(body);
    const request = http.request(target, {
      method,
      headers: {
        'Content-Type': 'application/json',
        'Content-Length': Buffer.byteLength(text),
        Authorization: `Bearer ${process.env.TUSKEL_LOCAL_API_TOKEN || ''}`,
      },
      signal,
      timeout: timeoutMs,
    });
    request.on('timeout', () => request.destroy(new LocalAPIError('The application did not answer in time.', 0)));
    request.on('error', (error) => {
      reject(error instanceof LocalAPIError ? error : new LocalAPIError('The application could not be reached.', 0));
    });
    request.on('response', (response) => {
      const chunks = [];
      let size = 0;
      response.on('data', (chunk) => {
        size += chunk.length;
        if (size > MAX_ANSWER_BYTES) {
          request.destroy(new LocalAPIError('The application answer was too large.', response.statusCode));
          return;
        }
        chunks.push(chunk);
      });
      response.on('error', () => reject(new LocalAPIError('The application answer was cut off.', response.statusCode)));
      response.on('end', () => {
        const raw = Buffer.concat(chunks).toString('utf8');
        let parsed = null;
        try {
          parsed = raw.length > 0 ? JSON.parse(raw) : null;
        } catch {
          parsed = null;
        }
        if (response.statusCode < 200 || response.statusCode > 299) {
          const said = parsed && typeof parsed === 'object' ? parsed.error || parsed.message : null;
          const message = typeof said === 'string' && said.trim() ? said.trim() : `HTTP ${response.statusCode}`;
          reject(new LocalAPIError(message, response.statusCode));
          return;
        }
        if (parsed === null || typeof parsed !== 'object') {
          reject(new LocalAPIError('The application answer was not JSON.', response.statusCode));
          return;
        }
        resolve(parsed);
      });
    });
    request.end(text);
  });
}

// One JSON-mode chat completion: the text of the first choice.
async function chatCompletion(messages, { signal } = {}) {
  const body = { messages, response_format: { type: 'json_object' }, temperature: 0 };
  if (process.env.TUSKEL_LLM_MODEL) body.model = process.env.TUSKEL_LLM_MODEL;
  const answer = await postJSON('/agent/llm/v1/chat/completions', body, { signal });
  const content = answer && Array.isArray(answer.choices) && answer.choices[0] && answer.choices[0].message
    ? answer.choices[0].message.content
    : undefined;
  if (typeof content !== 'string') throw new LocalAPIError('The model gave no answer.', 200);
  return content;
}

module.exports = { LocalAPIError, getJSON, postJSON, chatCompletion };
