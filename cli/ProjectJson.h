// ProjectJson: the project record as JSON, one key per field, for `glowpane info`.
#pragma once

#include "ProjectRecord.h"

#include <ostream>

// Writes the record as a JSON object; texts that are not valid UTF-8 keep their bytes as \u00XX.
void PrintInfo(const ProjectRecord& record, std::ostream& out);
