// Runs a table of patterns and subjects through node's RegExp and prints, as JSON, what each
// regex operation must give: the first match, the whole-text match, every successive match
// (after an empty match a non-empty one at the same place comes first, else the search moves
// on one character), replaceAll with a template, and split. The unit test RegexNodeComparison
// runs the same table through the native engine and compares.
'use strict';

const cases = [
  // anchors
  ['^abc', '', ['abc', 'xabc', 'abc\nabc']],
  ['abc$', '', ['abc', 'abc\n', 'abcx', 'x\nabc']],
  ['^$', '', ['', '\n', 'a']],
  ['\\bis\\b', '', ['this is it', 'is', 'island is']],
  ['\\Bo\\B', '', ['foo boo', 'o']],
  // classes
  ['[a-c]+', '', ['xxabcbaxx', 'cab ba', '']],
  ['[^a-c\\s]+', '', ['ab de\tfg', 'zz']],
  ['\\d+\\.\\d*', '', ['pi 3.14 and 2.', 'none']],
  ['\\w+@\\w+\\.com', '', ['mail bob@example.com now', 'a@b.org']],
  ['[\\]\\-]+', '', ['a]-]b', '--']],
  ['\\s+', '', ['a  b\t\tc\n d', ' ']],
  ['[.]', '', ['a.b', 'ab']],
  ['.+', '', ['line one\nline two', '\n']],
  // quantifiers
  ['a{2,3}', '', ['a aa aaa aaaa aaaaa']],
  ['a{2}', '', ['aaaaa']],
  ['a{2,}?', '', ['aaaaa']],
  ['x*', '', ['abc', 'xxaxx', '']],
  ['a*', '', ['baaac', 'aab']],
  ['a+?', '', ['aaa']],
  ['ab?c', '', ['ac abc abbc']],
  ['<.*>', '', ['<a><b>']],
  ['<.*?>', '', ['<a><b>']],
  // alternation and groups
  ['cat|category', '', ['category cat']],
  ['(a|ab)(c|bcd)(d*)', '', ['abcd']],
  ['(\\d+)-(\\d+)', '', ['10-20 30-40', '1-']],
  ['(?:ab)+', '', ['ababab abab']],
  ['(a)|(b)', '', ['ab', 'ba']],
  ['(?<year>\\d{4})-(?<month>\\d\\d)', '', ['on 2024-05 and 1999-12']],
  ['(x)?y', '', ['y xy']],
  // back-references
  ['(\\w)\\1', '', ['hello bookkeeper', 'abc']],
  ['(["\'])(.*?)\\1', '', ['say "hi" and \'bye\'']],
  ['(a)?b\\1', '', ['b ab aba']],
  ['\\1(a)', '', ['aa']],
  ['(?<q>o)\\k<q>', '', ['foo']],
  // a back-reference inside the group it names matches empty there
  ['(\\1+a)', '', ['ab', 'aab', 'b']],
  ['(\\1{2}a)', '', ['ab']],
  ['(?<n>\\k<n>a)', '', ['ba']],
  // lookaround
  ['\\w+(?=!)', '', ['wow! nice!']],
  ['\\b\\w+(?!\\w|!)', '', ['wow! nice']],
  ['(?<=\\$)\\d+', '', ['cost $42 or 7']],
  ['(?<!\\$)\\b\\d+', '', ['cost $42 or 7']],
  ['(?=a)', '', ['banana']],
  // case-insensitive
  ['hello', 'i', ['HeLLo world', 'help']],
  ['[a-f]+', 'i', ['DEADbeef xyz']],
  ['(ab)\\1', 'i', ['abAB', 'abab']],
  ['\\bCAT\\b', 'i', ['a cat, a Cat']],
  // several lines in one subject
  ['^\\w+', '', ['first\nsecond']],
  ['\\w+$', '', ['first\nsecond', 'first\n']],
  ['a.b', '', ['a\nb a\rb axb']],
  ['[^]+', '', ['a\nb']],
  ['[\\s\\S]', '', ['a\n']],
  // empty matches in successive searches
  ['', '', ['abc', '']],
  ['\\b', '', ['ab cd']],
  ['(?:)', '', ['xy']],
  ['a??', '', ['aa']],
  ['(|a)', '', ['aa']],
  ['a*?', '', ['aab']],
  [',', '', ['a,b,,c', 'a,b,', ',a', '']],
  ['\\s*', '', ['a b  c']],
  ['(-)', '', ['a-b-c']],
  // escapes
  ['\\x41\\u0042', '', ['xABy']],
  ['\\t\\n', '', ['a\t\nb']],
  ['\\/', '', ['a/b']],
  ['\\.\\*\\+\\?\\(\\)', '', ['x.*+?()y']],
];

const templates = ['<$&>', '[$1]', '$$', "$`|$'", '$2$1', 'x'];

function resultOf(m, s) {
  if (!m) return null;
  const groups = [];
  for (let i = 0; i < m.length; ++i) groups.push(m[i] === undefined ? '' : m[i]);
  return { start: m.index, end: m.index + m[0].length, groups };
}

function execAt(re, s, from) {
  re.lastIndex = from;
  return re.exec(s);
}

function successive(source, flags, s) {
  const g = new RegExp(source, flags + 'g');
  const out = [];
  let m = execAt(g, s, 0);
  while (m) {
    out.push(resultOf(m, s));
    const start = m.index;
    const end = m.index + m[0].length;
    if (start !== end) {
      m = execAt(g, s, end);
      continue;
    }
    if (end >= s.length) break;
    // A non-empty match that begins exactly here: the lookbehind refuses the empty one.
    const nonEmpty = new RegExp('(?:' + source + ')(?<!^[\\s\\S]{' + end + '})', flags + 'y');
    const again = execAt(nonEmpty, s, end);
    if (again) {
      m = again;
      continue;
    }
    m = execAt(g, s, end + 1);
  }
  return out;
}

function expand(template, s, match, previousEnd) {
  let out = '';
  for (let i = 0; i < template.length; ++i) {
    const c = template[i];
    if (c !== '$' || i + 1 === template.length) { out += c; continue; }
    const next = template[i + 1];
    if (next === '$') { out += '$'; ++i; }
    else if (next === '&') { out += match.groups[0]; ++i; }
    else if (next === '`') { out += s.slice(previousEnd, match.start); ++i; }
    else if (next === "'") { out += s.slice(match.end); ++i; }
    else if (next >= '0' && next <= '9') {
      let group = Number(next);
      ++i;
      if (i + 1 < template.length && template[i + 1] >= '0' && template[i + 1] <= '9') {
        group = group * 10 + Number(template[i + 1]);
        ++i;
      }
      if (group < match.groups.length) out += match.groups[group];
    } else out += '$';
  }
  return out;
}

function replaceAll(all, s, template) {
  let out = '';
  let previousEnd = 0;
  for (const match of all) {
    out += s.slice(previousEnd, match.start) + expand(template, s, match, previousEnd);
    previousEnd = match.end;
  }
  return out + s.slice(previousEnd);
}

function split(all, s) {
  if (s === '') return [s];
  const pieces = [];
  let previousEnd = 0;
  for (const match of all) {
    pieces.push(s.slice(previousEnd, match.start));
    previousEnd = match.end;
  }
  if (previousEnd < s.length || pieces.length === 0) pieces.push(s.slice(previousEnd));
  return pieces;
}

const results = [];
for (const [pattern, flags, subjects] of cases) {
  for (const subject of subjects) {
    const all = successive(pattern, flags, subject);
    results.push({
      pattern,
      flags,
      subject,
      search: resultOf(new RegExp(pattern, flags).exec(subject), subject),
      match: resultOf(new RegExp('^(?:' + pattern + ')$', flags).exec(subject), subject),
      all,
      replaced: templates.map((t) => replaceAll(all, subject, t)),
      templates,
      split: split(all, subject),
    });
  }
}
process.stdout.write(JSON.stringify(results));
