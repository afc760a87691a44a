// The body of a run: read, scan and write block by block until the input is used up.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "text/encoding_detect.h"

namespace fenmark {

// Returns the number of passes run.
std::uint32_t RunBlockLoop(platform::FileHandle input, std::uint32_t fileSize,
                           TextEncoding encoding, platform::ListStream& list);

}  // namespace fenmark
