// CombinePresence: the desktop's answer from the answers of its sources.
#include <gtest/gtest.h>

#include "host/window_presence.h"

namespace {

const char* Name(Presence p) {
    return p == Presence::Present ? "Present" : p == Presence::Absent ? "Absent" : "Unknown";
}

TEST(CombinePresence, EveryPairAndTriple) {
    using P = Presence;
    // Present if any source sees it; else Unknown if any cannot tell.
    const struct {
        P a, b, combined;
    } pairs[] = {
        {P::Absent, P::Absent, P::Absent},    {P::Absent, P::Present, P::Present},
        {P::Absent, P::Unknown, P::Unknown},  {P::Present, P::Absent, P::Present},
        {P::Present, P::Present, P::Present}, {P::Present, P::Unknown, P::Present},
        {P::Unknown, P::Absent, P::Unknown},  {P::Unknown, P::Present, P::Present},
        {P::Unknown, P::Unknown, P::Unknown},
    };
    for (const auto& p : pairs)
        EXPECT_EQ(Name(CombinePresence({p.a, p.b})), Name(p.combined)) << Name(p.a) << ", " << Name(p.b);
    // A third source is joined as a pair joins two, wherever it stands.
    for (const auto& p : pairs)
        for (P c : {P::Absent, P::Present, P::Unknown}) {
            const P combined = CombinePresence({p.combined, c});
            EXPECT_EQ(Name(CombinePresence({p.a, p.b, c})), Name(combined));
            EXPECT_EQ(Name(CombinePresence({c, p.a, p.b})), Name(combined));
            EXPECT_EQ(Name(CombinePresence({p.a, c, p.b})), Name(combined));
        }
    EXPECT_EQ(Name(CombinePresence({})), Name(P::Absent));
    for (P only : {P::Absent, P::Present, P::Unknown}) EXPECT_EQ(Name(CombinePresence({only})), Name(only));
}

}  // namespace
