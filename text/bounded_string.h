// Text of single-byte characters with a fixed maximum length, held in place.
//
// The rules every text of the program follows: a longer value keeps only its
// first N characters; a join holds at most 255 characters, dropping the
// surplus of the right-hand text; equality is by length and characters, letter
// case counting; positions count from 1, and a piece taken by position and
// count gives what exists of it. Nothing here allocates.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

inline constexpr std::size_t MaxTextLength = 255;

template <std::size_t N> class BoundedString {
    static_assert(N >= 1 && N <= MaxTextLength, "a text holds 1 to 255 characters");

  public:
    static constexpr std::size_t Capacity = N;

    // Only the characters in use are ever read, so the rest stays unset.
    // cppcheck-suppress uninitMemberVar
    constexpr BoundedString() = default;
    // Copies move only the characters in use, not the whole capacity.
    constexpr BoundedString(const BoundedString& other) { Assign(other.View()); }
    constexpr BoundedString& operator=(const BoundedString& other) {
        if (this != &other) Assign(other.View());
        return *this;
    }
    // Texts convert implicitly, as assignment does: the value is cut to fit.
    // cppcheck-suppress noExplicitConstructor
    constexpr BoundedString(std::string_view text) { Assign(text); } // NOLINT
    template <std::size_t M>
    // cppcheck-suppress noExplicitConstructor
    constexpr BoundedString(const BoundedString<M>& other) { // NOLINT
        Assign(other.View());
    }

    constexpr void Assign(std::string_view text) {
        Length = static_cast<std::uint8_t>(std::min(text.size(), N));
        std::copy_n(text.data(), Length, Chars);
    }

    // Exactly K characters, K known when compiling, so the copy is a move
    // of a few registers rather than a call.
    template <std::size_t K> constexpr void AssignExact(const char* from) {
        static_assert(K <= N);
        std::memcpy(Chars, from, K);
        Length = static_cast<std::uint8_t>(K);
    }

    [[nodiscard]] constexpr std::size_t Size() const { return Length; }
    [[nodiscard]] constexpr bool Empty() const { return Length == 0; }
    [[nodiscard]] constexpr bool Full() const { return Length == N; }
    [[nodiscard]] constexpr const char* Data() const { return Chars; }
    [[nodiscard]] constexpr std::string_view View() const { return {Chars, Length}; }

    // Character at 1-based position, as its code; the position must exist.
    [[nodiscard]] constexpr std::uint8_t At(std::size_t position) const {
        return static_cast<std::uint8_t>(Chars[position - 1]);
    }
    constexpr void SetAt(std::size_t position, std::uint8_t code) {
        Chars[position - 1] = static_cast<char>(code);
    }

    // Appends what fits; the rest is dropped.
    constexpr void Append(std::string_view text) {
        const std::size_t taken = std::min(text.size(), N - Length);
        std::copy_n(text.data(), taken, Chars + Length);
        Length = static_cast<std::uint8_t>(Length + taken);
    }
    constexpr void Append(char ch) {
        if (Length < N) Chars[Length++] = ch;
    }
    constexpr void Clear() { Length = 0; }

    // Piece from 1-based position, cut to what exists.
    [[nodiscard]] constexpr BoundedString Piece(std::ptrdiff_t position,
                                                std::ptrdiff_t count) const {
        return BoundedString(PieceView(position, count));
    }
    // The same piece, seen in place.
    [[nodiscard]] constexpr std::string_view PieceView(std::ptrdiff_t position,
                                                       std::ptrdiff_t count) const {
        const auto size = static_cast<std::ptrdiff_t>(Length);
        const std::ptrdiff_t first = std::max<std::ptrdiff_t>(position, 1);
        if (first > size || count <= 0) return {};
        const std::ptrdiff_t taken = std::min(count, size - first + 1);
        return {Chars + first - 1, static_cast<std::size_t>(taken)};
    }

  private:
    std::uint8_t Length = 0;
    // Only the first Length characters are ever read.
    char Chars[N];
};

template <std::size_t N, std::size_t M>
constexpr bool operator==(const BoundedString<N>& left, const BoundedString<M>& right) {
    return left.View() == right.View();
}
template <std::size_t N>
constexpr bool operator==(const BoundedString<N>& left, std::string_view right) {
    return left.View() == right;
}

// Joining yields at most 255 characters; the right-hand surplus is dropped.
template <std::size_t N, std::size_t M>
constexpr BoundedString<MaxTextLength> operator+(const BoundedString<N>& left,
                                                 const BoundedString<M>& right) {
    BoundedString<MaxTextLength> joined(left);
    joined.Append(right.View());
    return joined;
}

using Text = BoundedString<MaxTextLength>;
