// The scans' vector steps, written once over the operations of Vector, one
// instruction set's small wrapper. driver/scan.cpp includes this once for
// each instruction set, inside that set's namespace, after its Vector, and
// where the set is not the machine's baseline inside its target region, so
// that what each set instantiates uses that set's instructions alone. The
// line-stop scans are plain functions every set runs. The search is one
// loop over a filter, the hook where the sets differ; the loop and the
// filter of compares here are templates, so that a set instantiates the
// one filter it runs and no other. Hence no include guard, and nothing
// here but what uses Vector.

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

// The search's filter made of compares into lanes, for the sets whose
// compares give lanes: a position is a candidate when the byte before it is
// a line break or lower and its month's and day's last digits stand, or
// when the byte before it is 26. V is the set's Vector; a parameter, so that
// a set with a filter of its own never instantiates this one.
template <typename V> struct ByCompares {
    using Marks = typename V::Lanes;
    typename V::Bytes Highest, End, Month, Day;

    explicit ByCompares(const std::uint8_t* key)
        : Highest(V::Splat(HighestBreak)), End(V::Splat(EndOfData)), Month(V::Splat(key[3])),
          Day(V::Splat(key[5])) {}
    // The candidates among the Width positions from at; at - 1 starts a
    // block of at least Width bytes.
    Marks At(const std::uint8_t* at) const {
        const typename V::Bytes before = V::LoadAligned(at - 1);
        const Marks digits = V::And(V::Same(V::Load(at + 3), Month), V::Same(V::Load(at + 5), Day));
        return V::Or(V::AndNot(V::SurelyAbove(before, Highest), digits), V::Same(before, End));
    }
    static Marks Join(Marks a, Marks b) { return V::Or(a, b); }
    static bool Any(Marks marks) { return V::Any(marks); }
    static std::uint64_t Bits(Marks marks) { return V::Bits(marks); }
};

// The search goes 128 positions a step, and tests each step as a whole, as
// candidates are rare; only a step that has some makes its candidates
// again, as bits, which keeps the common step's marks in registers.
inline constexpr std::size_t KeyStep = 128;
static_assert(KeyStep % 64 == 0 && 64 % Vector::Width == 0);

template <typename Filter>
const std::uint8_t* FirstHitInStep(const std::uint8_t* at, const Filter& filter,
                                   const std::uint8_t* key) {
    typename Filter::Marks any = filter.At(at);
    for (std::size_t i = Vector::Width; i < KeyStep; i += Vector::Width)
        any = Filter::Join(any, filter.At(at + i));
    if (!Filter::Any(any)) return nullptr;
    for (std::size_t word = 0; word < KeyStep; word += 64) {
        std::uint64_t candidates = 0;
        for (std::size_t i = 0; i < 64; i += Vector::Width)
            candidates |= Filter::Bits(filter.At(at + word + i)) << i;
        if (const std::uint8_t* hit = FirstHit(at + word, candidates, key)) return hit;
    }
    return nullptr;
}

template <typename Filter>
const std::uint8_t* FindKeyOrEnd(const std::uint8_t* at, const std::uint8_t* to,
                                 const std::uint8_t* key) {
    // Each step's loads start on a cache line.
    if (const std::uint8_t* hit = StepToBlock(at, to, key, 64)) return hit;
    const Filter filter(key);
    // Each step loads up to at + 5 + KeyStep, which stays before to.
    for (; to - at >= static_cast<std::ptrdiff_t>(KeyStep + 5); at += KeyStep)
        if (const std::uint8_t* hit = FirstHitInStep(at, filter, key)) return hit;
    return FindKeyOrEndBytes(at, to, key);
}
