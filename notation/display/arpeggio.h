// DCctArpeggio: the notation display object of an arpeggio line (ECArpeggio,
// under a chord): a column of wavy segments left of the chord, reaching over
// its heads from the top one to the bottom one, ended by an arrow head for
// the kinds that have one.
//
// Kinds (the arpeggio's type byte): 0 plain, 1 with an arrow at the top (its
// first segment is glyph 134), 2 with an arrow at the bottom (its lowest
// segment is glyph 133); any other kind is drawn plain.
//
// The column is as many segments, a notehead height apart, as it takes to
// cover the heads from the top of the highest to the foot of the lowest
// (one at least), centred on them: a chord of two notes a third apart gets
// two, as a chord of three gets three. Its position is the top segment's
// foot line (the glyph's origin); its height the column's, which SetPoints
// gives; SetSize measures only the width and the top.
// Sized at the small-sample rule (5/3) in a rectangle. Archive form: the
// DCctBase head only; the copy copies only the DCctBase part.
// Ownership and threads as DCctBase.
#pragma once

#include "notation/display/base.h"

class DCctArpeggio : public DCctBase {
    DECLARE_SERIAL(DCctArpeggio)
public:
    enum Kind : BYTE { KIND_PLAIN = 0, KIND_ARROW_UP = 1, KIND_ARROW_DOWN = 2 };

    DCctArpeggio();
    DCctArpeggio(const DCctArpeggio& other);
    ~DCctArpeggio() override;

    // A sample: centred across the rectangle, its middle third high. 1.
    int DrawInRect(CDC* dc, CRect* rect) override;
    // The column of segments, its arrow at the end its kind names. 1.
    int Draw(CDC* dc, CPoint point, CRect* clip) override;
    // Left of the chord (the base when it is a chord, else the arpeggio's
    // chord parent) and of all its heads (a head set aside of a second
    // too), over them from its top note's to its bottom note's; 0 without
    // a chord.
    int Position(ECConductor* conductor, ECStaff* staff, ECMeasure* measure, ECBase* base) override;
    // Width from the kind's glyph, top from the segment's; the height stays
    // as SetPoints set it.
    void SetSize(CDC* dc) override;
    UINT GetFontFromType() override;
    int AdjustForFont(int height) override { return AdjustForSmallFont(height); }

    // The glyph that starts the column of kind `kind`.
    static UINT GlyphFor(BYTE kind);

    // How many segments the column holds (one at least).
    int GetSegmentCount() const;

protected:
    // The column beside heads centred on `top` and `bottom` (the same x):
    // placed and sized as the class comment says.
    void SetPoints(CPoint top, CPoint bottom);
    BYTE GetType();
};
