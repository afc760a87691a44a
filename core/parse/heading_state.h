// The current volume, part and chapter that every composed title carries: one per scan.
#pragma once

#include <string>

namespace fenmark {

// By the unit character: 册卷 volume, 部季 part, 集章回节 chapter (values as in the C API).
enum class HeadingLevel : int { kVolume = 0, kPart = 1, kChapter = 2, kSection = 3 };

struct HeadingState {
  std::u16string volumeTitle;
  std::u16string partTitle;
  std::u16string chapterTitle;
};

}  // namespace fenmark
