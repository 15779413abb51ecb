#pragma once

#include "gui/GUI_DEFCommons.h"

// Tavro's GUI: the 25 atlas pairs and the 112 element definitions of the 970 x 574 editor.
// Ids follow the order of definition; every element is a root with fixed layout modes. Where
// the artwork has a place for an element (ArtworkLayout), the element takes its rectangles and
// its id from there; what it does (names, parameters, kinds) is written here.
class GUI_DEF : public GUI_DEFCommons
{
public:
    GUI_DEF();

    // The motion path of speaker number `path` (1 to 16), laid out once per state: state i of
    // n puts the speaker at a = i / (n - 1) along the path. Speakers 11 to 16 take the paths of
    // 5 to 10. Every state is fully opaque; only the rectangle's x and y move.
    static FilmStripImage2DDef::Placement speakerPath (int path);

private:
    struct Pair;
    void addPair (const Pair& pair);

    // The record's common part, filled completely for one sub-image.
    template <typename Def>
    static Def record (int imageIndex, const juce::String& name, juce::Rectangle<double> bounds, juce::Rectangle<int> area,
                       juce::Rectangle<float> texture, FilmStripMode mode, Views view = Views::Main);

    // Hands the record its id and appends it to its kind's vector; the layout's id for it, when
    // it has one, must be that id.
    template <typename Def>
    void append (std::vector<Def>& defs, Def def);
    template <typename Def>
    void append (std::vector<Def>& defs, Def def, int layoutId);

    void addImages();
    void addButtons (int firstId, int lastId);
    void addPresetLabel();
    void addVersionField();
    void addSlidersAndFields();
    void addLevelMeters();
    void addSignalLanes();
    void addHeads();
    void addSpeakers();
};
