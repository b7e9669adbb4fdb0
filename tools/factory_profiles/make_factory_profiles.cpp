// r931-make-factory-profiles FOLDER
//
// Writes the factory profiles "msdevicedefault0.config" ..
// "msdevicedefault2.config" into FOLDER. The committed copies in factory/
// are made with it:
//
//   build/bin/r931-make-factory-profiles factory
//
// and a test checks that they still equal what it makes.

#include <cstdio>
#include <filesystem>

#include "FactoryProfiles.h"
#include "base/AtomicFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  for (int i = 0; i < r931::kFactoryProfileCount; ++i) {
    const auto path = folder / r931::FactoryProfileFileName(i);
    const auto result = r931::ReplaceFileAtomically(path, r931::FactoryProfileFile(i));
    if (!result) {
      std::fprintf(stderr, "%s\n", result.message.c_str());
      return 1;
    }
    std::printf("%s\n", path.string().c_str());
  }
  return 0;
}
