// The dictionary the thesaurus fuzz target reads its input against, shared
// with the program that writes its seeds.
#pragma once
#include <string>
#include <vector>

inline const std::vector<std::string> THESAURUS_FUZZ_WORDS = {"BRIGHT", "CHEERFUL", "GLAD",  "HAPPY",
                                                              "JOLLY",  "RACE",     "RUN",   "SPRINT"};
