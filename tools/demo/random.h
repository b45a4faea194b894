#pragma once

#include <QList>
#include <QtGlobal>

#include <cmath>
#include <cstdint>

namespace quenzo::demo {

// A small random source whose sequence is fixed by its seed on every
// platform and compiler: the standard library's distributions are not, and a
// demo pharmacy must come out the same for the same seed.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // An independent stream for one part of the pharmacy, so that drawing
    // more numbers in one part never shifts what another part gets.
    Random stream(std::uint64_t tag) const { return Random(mix(state_ ^ mix(tag + 0x9E3779B97F4A7C15ULL))); }

    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        return mix(state_);
    }
    // In [0, 1).
    double real() { return double(next() >> 11) * 0x1.0p-53; }
    double real(double low, double high) { return low + (high - low) * real(); }
    // In [low, high], both included.
    int integer(int low, int high) { return low + int(next() % std::uint64_t(high - low + 1)); }
    bool chance(double probability) { return real() < probability; }

    template <typename T>
    T pick(const QList<T>& items) { return items.at(integer(0, int(items.size()) - 1)); }

    // An index drawn with the given weights (not all zero).
    int weighted(const QList<double>& weights) {
        double total = 0;
        for (double w : weights) total += w;
        double r = real() * total;
        for (int i = 0; i < weights.size(); ++i) {
            if (r < weights[i]) return i;
            r -= weights[i];
        }
        for (int i = int(weights.size()) - 1; i >= 0; --i)
            if (weights[i] > 0) return i;
        return 0;
    }

private:
    static std::uint64_t mix(std::uint64_t z) {  // splitmix64's finaliser
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

}  // namespace quenzo::demo
