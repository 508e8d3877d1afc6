// contentgen: writes the sample content into a run folder, or small variants of it into fuzz seed
// folders.
//   contentgen <run folder> <wayforge program>
//   contentgen --fuzz-seeds <seeds folder> <wayforge program>

#include "content/builder/content_generator.h"
#include "content/builder/fuzz_seeds.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char** argv)
{
    const bool seeds = argc == 4 && std::string(argv[1]) == "--fuzz-seeds";
    if (argc != 3 && !seeds) {
        std::fprintf(stderr, "usage: contentgen [--fuzz-seeds] <folder> <wayforge program>\n");
        return 2;
    }
    // Zip entries carry local times: one zone for every build keeps the archive's bytes the same.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    std::string error;
    const bool generated =
        seeds ? content::GenerateFuzzSeeds(argv[2], argv[3], error) : content::GenerateContent(argv[1], argv[2], error);
    if (!generated) {
        std::fprintf(stderr, "contentgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
