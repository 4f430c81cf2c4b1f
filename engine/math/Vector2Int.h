/*
 * Holds a pair of ints with component-wise sums and differences. Equality is exact, unlike the
 * tolerance used by Vector2, and the default value is (0, 0).
 */
#pragma once
// 2D integer vector: grid cells, integer pairs in data files.
namespace engine {

struct Vector2Int {
    int x = 0;
    int y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int nx, int ny) : x(nx), y(ny) {}

    static constexpr Vector2Int zero() { return {0, 0}; }
    static constexpr Vector2Int one() { return {1, 1}; }

    // As in Vector2, every index other than 0 selects y, without a range check.
    constexpr int& operator[](int i) { return i == 0 ? x : y; }
    constexpr int operator[](int i) const { return i == 0 ? x : y; }
    constexpr void Set(int nx, int ny) { x = nx; y = ny; }

    friend constexpr bool operator==(Vector2Int a, Vector2Int b) = default;
    friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) { return {a.x - b.x, a.y - b.y}; }
};

} // namespace engine
