#pragma once
// The code page 437 characters both programs draw their boxes, frames and
// rules with.

constexpr char BoxHorizontal = '\xCD';   ///< ═
constexpr char BoxVertical = '\xBA';     ///< ║
constexpr char BoxTopLeft = '\xC9';      ///< ╔
constexpr char BoxTopRight = '\xBB';     ///< ╗
constexpr char BoxBottomLeft = '\xC8';   ///< ╚
constexpr char BoxBottomRight = '\xBC';  ///< ╝
constexpr char RuleLine = '\xC4';        ///< ─
