#pragma once
// Small variants of the sample content for the readers' fuzz targets, one folder per target under the
// given folder: a world of 2 x 2 sectors (world_file_fuzz), a two-atomic model alone (model_file_fuzz)
// and with its variants in the model loader's input form (model_load_fuzz), a short next-hop table
// (next_hop_table_fuzz) and a level archive with that world and a 4 x 4 surface grid
// (level_archive_entry_fuzz, archive_reader_fuzz), and the menu animation with menus of a few of its
// screens (animation2d_read_fuzz). They are made by the content build's own writers,
// so the fuzzers start from what the game really reads.

#include <string>

namespace content {

bool GenerateFuzzSeeds(const std::string& seedsFolder, const std::string& wayforgePath, std::string& error);

}  // namespace content
