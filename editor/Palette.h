#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's ten colours and the fonts its own painting uses. A translucent variant keeps a
// colour's red, green and blue bytes and takes a new alpha byte: paletteAccent.withAlpha
// ((juce::uint8) 102) is 0x662f6fff.

inline const juce::Colour paletteBackground { 0xff0a0a0cu };  // window background, dark fills
inline const juce::Colour palettePanel      { 0xff131316u };  // panels, knob disc, combo box
inline const juce::Colour paletteFill       { 0xff1c1c1fu };  // text button fill
inline const juce::Colour paletteOutline    { 0xff2a2a2eu };  // outlines, tracks, unlit segments
inline const juce::Colour paletteAccent     { 0xff2f6fffu };  // values, switched-on states
inline const juce::Colour paletteText       { 0xffe8e8eau };  // primary text, knob dot, thumbs
inline const juce::Colour paletteTextDim    { 0xff9b9ba0u };  // secondary text, scale marks
inline const juce::Colour paletteOrange     { 0xffb85c3fu };  // family label, crossover lines
inline const juce::Colour paletteGold       { 0xffd4af37u };  // meter segments above 0.8
inline const juce::Colour paletteRed        { 0xffff4f4fu };  // meter segments above 0.95

// Fonts of the text the editor paints itself, all on the default typeface. Text drawn by JUCE's
// stock widgets keeps the look-and-feel's fonts.
struct EditorFonts
{
    static juce::Font title()         { return juce::Font (24.0f, juce::Font::bold); }   // window title
    static juce::Font sectionHeader() { return juce::Font (13.0f, juce::Font::bold); }   // section headers
    static juce::Font label()         { return juce::Font (11.0f, juce::Font::bold); }   // captions, knob bubble, horizontal meter
    static juce::Font smallLabel()    { return juce::Font (10.0f, juce::Font::bold); }   // vertical meters, spectrum band names
    static juce::Font axis()          { return juce::Font (10.0f, juce::Font::plain); }  // spectrum axis labels
};
