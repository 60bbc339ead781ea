#pragma once
#include <optional>
#include <string>

// The text Access shows for a value of a date column. The stored value counts
// days from 1899-12-30: its whole part is the day (negative before it), the
// absolute value of its fraction the time of day, so -1.25 is 1899-12-29 at
// 06:00. Days follow the proleptic Gregorian calendar, times are rounded to the
// nearest second (a time that rounds to 24:00:00 is the next day's midnight),
// and the range is Access's: 0100-01-01 to 9999-12-31 23:59:59.
//
// The text is "YYYY-MM-DD HH:MM:SS"; a date at midnight is written alone, and so
// is the time of 1899-12-30, the day of a value without a date ("00:00:00" for 0).
namespace AccessDate {
// Nullopt for a value outside the range, and for one that is no number.
std::optional<std::string> text(double value);
}
