// Reads a GNU gettext message catalogue (.mo): the translations libgeonames-common ships, one
// per language, from a GeoNames id to the city's name in that language.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/status.h"

namespace lyravine::concerts {

// Every message id with its translation (the header entry, id "", left out). invalid-argument
// for bytes that are not a catalogue or point outside themselves.
Result<std::map<std::string, std::string>> ParseMoCatalog(std::string_view bytes);

// The catalogue in the file at `path`; not-found when there is no such file.
Result<std::map<std::string, std::string>> ReadMoCatalog(const std::string& path);

}  // namespace lyravine::concerts
