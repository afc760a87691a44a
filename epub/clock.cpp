#include "epub/clock.h"

#include <cstdio>

namespace fenmark::epub {

Stamp StampAt(std::time_t seconds) {
  const long long s = seconds < 0 ? 0 : static_cast<long long>(seconds);
  const long long days = s / 86400;
  const long long rest = s % 86400;
  // The proleptic Gregorian date of a day count (H. Hinnant's days-to-civil).
  const long long z = days + 719468;
  const long long era = z / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  const long long hour = rest / 3600, minute = rest % 3600 / 60, second = rest % 60;

  Stamp stamp;
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", year, month, day,
                hour, minute, second);
  stamp.iso = text;
  // MS-DOS dates count from 1980.
  const long long dosYear = year < 1980 ? 0 : year - 1980;
  stamp.dosDate = static_cast<std::uint16_t>((dosYear << 9) | (month << 5) | day);
  stamp.dosTime = static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
  return stamp;
}

}  // namespace fenmark::epub
