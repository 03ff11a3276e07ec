#include "tests/support/uScratchFolder.h"

#include <stdlib.h>

#include <stdexcept>

TScratchFolder::TScratchFolder() {
  std::string Template = (std::filesystem::temp_directory_path() / "arena-test-XXXXXX").string();
  if (!mkdtemp(Template.data())) throw std::runtime_error("no scratch folder can be made");
  FPath = Template;
}

TScratchFolder::~TScratchFolder() {
  std::error_code Error;
  std::filesystem::remove_all(FPath, Error);
}
