'use strict';

// Shared helpers of the runtime that need nothing but Node's built-ins.

// Whether an Authorization header is exactly "Bearer " and the expected token. The comparison
// runs over the longer of the two byte strings whatever they hold, so its time says nothing about
// where they first differ. An empty expected token authorises nothing.
function isAuthorized(header, expectedToken) {
  if (typeof expectedToken !== 'string' || expectedToken.length === 0) return false;
  if (typeof header !== 'string' || !header.startsWith('Bearer ')) return false;
  const presented = Buffer.from(header.slice(7), 'utf8');
  const expected = Buffer.from(expectedToken, 'utf8');
  const longer = Math.max(presented.length, expected.length);
  let difference = presented.length ^ expected.length;
  for (let i = 0; i < longer; i += 1) {
    difference |= (i < presented.length ? presented[i] : 0) ^ (i < expected.length ? expected[i] : 0);
  }
  return difference === 0;
}

module.exports = { isAuthorized };
