/*
 * Folds warnings that differ only in one quoted name into a single counted line. FoldRepeated goes
 * over the lines twice: the first pass splits each with ShapeOf and groups them by the text around
 * the name, the second emits the result in the original order. Folded writes a group's line where
 * its first member stood, with Plural supplying the noun. Nothing is kept between calls.
 */
#include "tools/iqe-export/warning_fold.h"

#include <cctype>
#include <unordered_map>

namespace iqe_export {
namespace {

// A line as the text around its first quoted name.
struct Shape {
  std::string before;  // up to the space before the opening quote
  std::string name;
  std::string after;  // from the closing quote on, without the line break
  std::string noun;   // the word before the name, lower case
  bool named = false;
};

Shape ShapeOf(const std::string& line) {
  Shape shape;
  // For an empty line, or one of line breaks alone, the search gives npos; adding 1 wraps it to 0,
  // so the text is empty.
  const std::string text = line.substr(0, line.find_last_not_of("\r\n") + 1);
  const size_t open = text.find(" \"");
  const size_t close = open == std::string::npos ? open : text.find('"', open + 2);
  // Without a space and quote, or without a closing quote, the whole text goes to `before` and the
  // line stays unnamed.
  if (close == std::string::npos) {
    shape.before = text;
    return shape;
  }
  shape.named = true;
  shape.before = text.substr(0, open);
  shape.name = text.substr(open + 2, close - open - 2);
  shape.after = text.substr(close + 1);
  const size_t word = shape.before.find_last_of(' ');
  // For `Mesh "a" has no normals.` this takes "Mesh" and stores "mesh", which Plural makes
  // "meshes".
  for (const char c : shape.before.substr(word == std::string::npos ? 0 : word + 1)) {
    shape.noun += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return shape;
}

std::string Plural(const std::string& noun) {
  if (noun.empty()) return "names";
  const bool sibilant = noun.back() == 's' || noun.back() == 'x' ||
                        (noun.size() > 1 && noun.back() == 'h' &&
                         (noun[noun.size() - 2] == 's' || noun[noun.size() - 2] == 'c'));
  return noun + (sibilant ? "es" : "s");
}

std::string Folded(const Shape& first, const std::vector<std::string>& names, bool lineBreak) {
  std::string count = "(" + std::to_string(names.size()) + " " + Plural(first.noun) + ": ";
  for (size_t i = 0; i < names.size() && i < kNamesQuoted; ++i) {
    count += (i == 0 ? "\"" : ", \"") + names[i] + "\"";
  }
  // Four names a to d give `(4 meshes: "a", "b", "c", ...)`: the count covers them all, the quotes
  // only the first kNamesQuoted.
  count += names.size() > kNamesQuoted ? ", ...)" : ")";
  std::string after = first.after;
  const bool period = !after.empty() && after.back() == '.';
  // The period is taken off so that it can close the sentence after the count.
  if (period) after.pop_back();
  return first.before + after + " " + count + (period ? "." : "") + (lineBreak ? "\n" : "");
}

}  // namespace

std::vector<std::string> FoldRepeated(const std::vector<std::string>& lines) {
  // Each line's group, keyed by the text around the name.
  std::unordered_map<std::string, size_t> groupOf;
  std::vector<std::vector<size_t>> groups;
  std::vector<Shape> shapes;
  std::vector<size_t> lineGroup;
  for (size_t i = 0; i < lines.size(); ++i) {
    shapes.push_back(ShapeOf(lines[i]));
    const Shape& shape = shapes.back();
    // The key leaves out the line break, so a last line without one still joins its group.
    const std::string key = shape.named ? shape.before + "\"\"" + shape.after : lines[i];
    const auto found = groupOf.emplace(key, groups.size());
    // emplace keeps the index of a key already there; only a new key needs a new group, at the
    // index just offered.
    if (found.second) groups.emplace_back();
    groups[found.first->second].push_back(i);
    lineGroup.push_back(found.first->second);
  }
  std::vector<std::string> folded;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<size_t>& group = groups[lineGroup[i]];
    // Lines without a name stay as they are, even when repeated. Later members of a named group
    // match neither branch and add nothing.
    if (group.size() == 1 || !shapes[i].named) {
      folded.push_back(lines[i]);
    } else if (group.front() == i) {
      std::vector<std::string> names;
      for (const size_t member : group) names.push_back(shapes[member].name);
      const bool lineBreak = !lines[i].empty() && lines[i].back() == '\n';
      folded.push_back(Folded(shapes[i], names, lineBreak));
    }
  }
  return folded;
}

}  // namespace iqe_export
