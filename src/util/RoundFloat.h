#pragma once

// value rounded to `digits` decimals, the last digit half away from zero,
// independent of the locale's decimal separator.
double RoundFloat(int digits, double value);
