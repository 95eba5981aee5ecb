#pragma once
// The scrambling's keys and fillers as a server may choose them, drawn where
// the client draws its own, for tests and benchmarks of the reading of what
// a server sends.

#include "qorSecurity.h"

#include <QRandomGenerator>

// Any value each, drawn from a generator of a given seed.
class AnyKeys final : public qorSecurity::RandomSource {
public:
    explicit AnyKeys(quint32 seed) : m_gen(seed) {}
    double next() override { return double(m_gen.bounded(256)) / 256.0; }

private:
    QRandomGenerator m_gen;
};

// The same for every message (restart() before each): k1 = k2 = k3 = 1,
// k4 = 1 (a filler every fourth byte), k5 = 33 and every filler 33. A blank
// then scrambles to 33 as the fillers do, so that nearly every cut in a run
// of blanks reads as the same document.
class BlankKeys final : public qorSecurity::RandomSource {
public:
    double next() override { return ++m_drawn == 5 ? 32.0 / 254 : 0.0; }
    void restart() { m_drawn = 0; }

private:
    int m_drawn = 0;
};

// The client draws from `source` while this lives (nullptr: the program's
// own).
struct RandomScope {
    explicit RandomScope(qorSecurity::RandomSource* source) { qorSecurity::SetRandomSource(source); }
    ~RandomScope() { qorSecurity::SetRandomSource(nullptr); }
    RandomScope(const RandomScope&) = delete;
    RandomScope& operator=(const RandomScope&) = delete;
};
