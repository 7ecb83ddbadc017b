// The one way readings are reduced, for the core, the console and the
// benchmark alike: the median, quantiles, the interquartile range, the median
// absolute deviation, and a summary of a set of readings. Pure functions of
// numbers.
#pragma once

#include <cstddef>
#include <vector>

// The median: the middle reading, and where the count is even the mean of the
// two middle ones. Not defined for no readings.
double Median(std::vector<double> readings);

// The upper of the two middle readings where the count is even (the middle
// one where it is odd): the counter's rate over its intervals has always been
// reduced so, and keeps it where a count could turn even.
double UpperMedian(std::vector<double> readings);

// The reading a fraction `q` of the way up the sorted readings, by linear
// interpolation between the two order statistics beside it. Not defined for
// no readings.
double Quantile(std::vector<double> readings, double q);

// The third quartile less the first, by Quantile; 0 for fewer than two readings.
double InterquartileRange(const std::vector<double>& readings);

// The median of |reading - median|: a spread one outlier cannot move.
double MedianAbsoluteDeviation(const std::vector<double>& readings);

// The interquartile range of `readings` over `figure`, in %; 0 for fewer than
// two readings or a figure of 0.
double SpreadPercent(const std::vector<double>& readings, double figure);

// Minimum, median, maximum, MAD and the range over the median of the finite
// readings; a reading that is not finite counts but has no place in the
// order. With none finite every number is NaN, so that no reader can take a
// 0 for a reading.
struct Statistics {
    size_t count = 0;   // readings, finite or not
    size_t finite = 0;  // the ones the order is taken over
    double minimum, median, maximum;
    double mad;     // MedianAbsoluteDeviation
    double spread;  // (maximum - minimum) / median; NaN when the median is 0
};
Statistics Describe(const std::vector<double>& readings);
