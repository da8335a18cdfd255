// SPDX-License-Identifier: GPL-3.0-or-later
// Calls of the birds and beasts of the demo's places, each assembled anew
// from its species' syllables by a seeded draw: two seeds give two different
// songs of the same bird. A call is rendered mono (syllables starting at 0 s)
// and then placed and given the echo of its place by the ambience.
#pragma once

#include <vector>

#include "models.h"

namespace qdemo {

using Call = std::vector<Syllable>;

// Songbirds of wood and brook.
Call blackbird(Rng& rng);
Call chaffinch(Rng& rng);
Call robin(Rng& rng);
Call wren(Rng& rng);
Call greatTit(Rng& rng);
Call woodPigeon(Rng& rng);
// Harsh-voiced birds; their voices get a formant with `voiced`.
Call crow(Rng& rng);
Call raven(Rng& rng);
Call chough(Rng& rng);
// Of the shore.
Call gullLongCall(Rng& rng);
Call gullAlarm(Rng& rng);
Call gullMew(Rng& rng);
Call oystercatcher(Rng& rng);
// Of the night.
Call tawnyOwl(Rng& rng);
Call tawnyKewick(Rng& rng);
Call greatGreyOwl(Rng& rng);
Call nightjar(Rng& rng);
// Mammals.
Call foxBark(Rng& rng);
Call dogBark(Rng& rng);
Call marmotWhistle(Rng& rng);

// The length of a call, its last syllable's end.
double callLength(const Call& call);

// A call rendered, given resonances of the throat (centre Hz, gain dB, Q),
// placed and echoed by `room` with `wet` of its echo; `at` seconds into `s`.
struct Formant {
    double hz, db, q;
};
void addCall(Stereo& s, double at, const Call& call, const Place& place, const Room& room, double wet,
             const std::vector<Formant>& formants = {});

}  // namespace qdemo
