#include "core/parse/extended/prose_guards.h"

#include "core/parse/extended/lexicon.h"

namespace fenmark::extended {

bool IsProseAfterUnit(char16_t unit, char16_t next) {
  if (lexicon::Contains(lexicon::kParticles, next)) return true;
  for (std::u16string_view word : lexicon::kUnitWords) {
    if (word[0] == unit && word[1] == next) return true;
  }
  return false;
}

bool IsTitleSeparator(char16_t ch) { return lexicon::Contains(lexicon::kTitleSeparators, ch); }

}  // namespace fenmark::extended
