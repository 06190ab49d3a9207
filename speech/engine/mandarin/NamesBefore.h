// The names a document established before a request's text: learned from
// the text the program sends ahead of the request (a reading that starts in
// the middle of a book, a chapter exported on its own, the next piece of a
// long reading), so that a family name the book introduced long before is
// still read the book's way.
#pragma once

#include <string>
#include <string_view>

#include "DocumentNames.h"

namespace Vexlora::Engine {

class NamesBefore {
 public:
  // Forgets every name: the text before starts here.
  void restart();
  // The text before goes on with `text`; a name cut between two calls is
  // still found (the last few characters of the previous call are kept).
  void learn(std::u16string_view text);
  // As DocumentNames::write; empty when none.
  std::string write() const { return names_.write(); }

 private:
  DocumentNames names_;
  std::u32string tail_;
};

}  // namespace Vexlora::Engine
