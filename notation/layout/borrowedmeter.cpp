/*
 * Builds the meter of a borrowed division by turning the borrowed base into whole units, deriving
 * a count and a denominator from the measure's meter, then filling `result` with equal stresses.
 */
#include "notation/layout/borrowedmeter.h"

#include "model/meter.h"

#include <vector>

int MakeBorrowedMeter(ECMeter* meter, ECMeter* result, int a, int b, int c, int d) {
    if (!meter || !result || d == 0 || c == 0 || meter->GetDenominator() == 0)
        return 0;
    // Double the borrowed base until whole units fit it; k remembers how often.
    int k = 1;
    // For example, b 96 and c 64 don't divide, so b doubles to 192 and k becomes 2; then b / c
    // gives 3 units.
    while (b % c != 0) {
        k *= 2;
        b *= 2;
        if (b > 0xFFFF)   // a unit with an odd factor the base lacks never fits
            return 0;
    }
    b /= c;
    if (b == 0)
        return 0;
    const int numerator = meter->GetNumerator();
    const int plainUnits = a / (1024 / meter->GetDenominator());
    int count = 0;
    int denominator = 0;
    switch (meter->GetMeterType()) {
    case 3:
        count = b * meter->GetBeatsPerMeasure();
        denominator = 1024 / c * k;
        break;
    case 5:
        count = numerator * b;
        denominator = 1024 / c * plainUnits * k;
        break;
    default:
        count = numerator * b / k;
        denominator = 1024 / c * plainUnits;
        break;
    }
    // A d of -1 takes the units in one borrowed base as the stress size.
    const int stress = d == -1 ? b : d;
    if (stress <= 0 || stress > 255 || denominator <= 0 || denominator > 255)
        return 0;
    // The integer division drops any remainder units: only whole stresses are listed, all over one
    // denominator.
    const std::vector<unsigned char> numerators(count / stress, static_cast<unsigned char>(stress));
    const std::vector<unsigned char> denominators{static_cast<unsigned char>(denominator)};
    return result->SetMeter(numerators, denominators, 1);
}
