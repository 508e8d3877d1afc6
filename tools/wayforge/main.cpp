#include "tools/wayforge/waypoint_table_builder.h"

#include <cstdio>
#include <iostream>
#include <new>

int main()
{
    std::puts("Building LUT from input.lua...");
    try {
        wayforge::CWaypointTableBuilder builder;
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
