/*
 * Runs the tool from arguments to table file: parse, build, write. Exit code 2 means a bad command
 * line, 1 a failed build or write, and 0 success or help.
 */
#include "tools/wayforge/command_line.h"
#include "waypoint_tables/waypoint_table_builder.h"

#include <cstdio>
#include <iostream>
#include <new>
#include <string>

int main(int argc, char** argv)
{
    wayforge::SCommandLine line;
    std::string error;
    if (!wayforge::ParseCommandLine(argc, argv, line, error)) {
        std::cerr << "wayforge: " << error << '\n' << wayforge::kUsage;
        return 2;
    }
    if (line.help) {
        std::cout << wayforge::kUsage;
        return 0;
    }
    std::puts("Building LUT from input.lua...");
    try {
        waypoint_tables::CWaypointTableBuilder builder;
        builder.SetSearchThreads(line.searchThreads);
        // The table is written only if the build succeeded, so a failed build does not touch an
        // existing output file.
        if (!builder.Build(wayforge::kInputFileName, std::cerr) ||
            !builder.WriteTable(wayforge::kOutputFileName, std::cerr)) {
            return 1;
        }
    } catch (const std::bad_alloc&) {
        std::cerr << "wayforge: not enough memory for the tables of this many waypoints\n";
        return 1;
    }
    std::puts("Done.");
    return 0;
}
