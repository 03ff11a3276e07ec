/*
 * Makes a uniquely named folder on construction and removes it with its contents on destruction.
 */
#include "tests/support/uScratchFolder.h"

#include <stdlib.h>

#include <stdexcept>

TScratchFolder::TScratchFolder(const std::filesystem::path& Within) {
  std::string Template = (Within / "arena-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in Template with the name it chose.
  if (!mkdtemp(Template.data())) throw std::runtime_error("no scratch folder can be made");
  FPath = Template;
}

TScratchFolder::~TScratchFolder() {
  // The error is dropped, because a destructor must not throw.
  std::error_code Error;
  std::filesystem::remove_all(FPath, Error);
}
