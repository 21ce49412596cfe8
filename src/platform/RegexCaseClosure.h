#pragma once

// ICU closes every character set of a case-insensitive pattern over case each time the pattern is
// compiled, one code point at a time: a set of all letters took milliseconds, and the text rules
// compile hundreds of such patterns in each process (over a second at a launch that dictates).
// This hands ICU each set of a case-insensitive pattern as written, matched case-sensitively, with
// the code points its closure over case adds (worked out once per process) put in: the pattern
// matches exactly what it matched before. A pattern whose sets use anything not read here (nested
// sets, set operations, \w, flag groups after the start, comments) is left as it is.

#include <QString>

namespace ploxen::RegexCaseClosure {

// `pattern` with its sets closed over case when the whole pattern is case-insensitive (by
// `caseInsensitive` or its leading flags); otherwise `pattern` unchanged.
QString closedPattern(const QString& pattern, bool caseInsensitive);

}  // namespace ploxen::RegexCaseClosure
