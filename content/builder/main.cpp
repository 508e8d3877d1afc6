// contentgen: writes the sample content into a run folder.
//   contentgen <run folder> <wayforge program>

#include "content/builder/content_generator.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: contentgen <run folder> <wayforge program>\n");
        return 2;
    }
    // Zip entries carry local times: one zone for every build keeps the archive's bytes the same.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    std::string error;
    if (!content::GenerateContent(argv[1], argv[2], error)) {
        std::fprintf(stderr, "contentgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
