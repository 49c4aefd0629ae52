// The scans' vector steps, written once over the operations of Vector, one
// instruction set's small wrapper. driver/scan.cpp includes this once for
// each instruction set, inside that set's namespace, after its Vector, and
// where the set is not the machine's baseline inside its target region, so
// that every function here is compiled for that set alone. Hence no
// include guard, and nothing here but what uses Vector.

// The line stops among the Width bytes from at.
inline Vector::Lanes StopsAt(const std::uint8_t* at) {
    const Vector::Bytes bytes = Vector::Load(at);
    return Vector::Or(Vector::Or(Vector::Same(bytes, Vector::Splat(CarriageReturn)),
                                 Vector::Same(bytes, Vector::Splat(LineFeed))),
                      Vector::Same(bytes, Vector::Splat(EndOfData)));
}

inline const std::uint8_t* FindLineStop(const std::uint8_t* from, const std::uint8_t* to) {
    for (; to - from >= static_cast<std::ptrdiff_t>(Vector::Width); from += Vector::Width)
        if (const std::uint64_t stops = Vector::Bits(StopsAt(from)); stops != 0)
            return from + __builtin_ctzll(stops);
    return FindLineStopBytes(from, to);
}

inline void MarkLineStops(const std::uint8_t* from, std::uint64_t* marks, std::size_t words) {
    for (std::size_t word = 0; word < words; ++word, from += 64) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < 64; i += Vector::Width)
            bits |= Vector::Bits(StopsAt(from + i)) << i;
        marks[word] = bits;
    }
}

// The search's filter, its bytes spread over every lane.
struct KeyLanes {
    Vector::Bytes Highest, End, Month, Day;
};

// The candidates among the Width positions from at; at - 1 starts a block
// of at least Width bytes.
inline Vector::Lanes CandidatesAt(const std::uint8_t* at, const KeyLanes& key) {
    const Vector::Bytes before = Vector::LoadAligned(at - 1);
    const Vector::Lanes digits = Vector::And(Vector::Same(Vector::Load(at + 3), key.Month),
                                             Vector::Same(Vector::Load(at + 5), key.Day));
    return Vector::Or(Vector::AndNot(Vector::SurelyAbove(before, key.Highest), digits),
                      Vector::Same(before, key.End));
}

// The search goes 128 positions a step, and tests each step as a whole, as
// candidates are rare; their bits are gathered only when there are some.
inline constexpr std::size_t KeyStep = 128;
static_assert(KeyStep % 64 == 0 && 64 % Vector::Width == 0);

inline const std::uint8_t* FirstHitInStep(const std::uint8_t* at, const KeyLanes& lanes,
                                          const std::uint8_t* key) {
    constexpr std::size_t Count = KeyStep / Vector::Width;
    constexpr std::size_t PerWord = 64 / Vector::Width;
    Vector::Lanes found[Count];
    for (std::size_t i = 0; i < Count; ++i) found[i] = CandidatesAt(at + i * Vector::Width, lanes);
    Vector::Lanes any = found[0];
    for (std::size_t i = 1; i < Count; ++i) any = Vector::Or(any, found[i]);
    if (!Vector::Any(any)) return nullptr;
    for (std::size_t word = 0; word < Count / PerWord; ++word) {
        std::uint64_t candidates = 0;
        for (std::size_t i = 0; i < PerWord; ++i)
            candidates |= Vector::Bits(found[word * PerWord + i]) << i * Vector::Width;
        if (const std::uint8_t* hit = FirstHit(at + 64 * word, candidates, key)) return hit;
    }
    return nullptr;
}

inline const std::uint8_t* FindKeyOrEnd(const std::uint8_t* at, const std::uint8_t* to,
                                        const std::uint8_t* key) {
    // Each step's loads start on a cache line.
    if (const std::uint8_t* hit = StepToBlock(at, to, key, 64)) return hit;
    const KeyLanes lanes = {Vector::Splat(HighestBreak), Vector::Splat(EndOfData),
                            Vector::Splat(key[3]), Vector::Splat(key[5])};
    // Each step loads up to at + 5 + KeyStep, which stays before to.
    for (; to - at >= static_cast<std::ptrdiff_t>(KeyStep + 5); at += KeyStep)
        if (const std::uint8_t* hit = FirstHitInStep(at, lanes, key)) return hit;
    return FindKeyOrEndBytes(at, to, key);
}
