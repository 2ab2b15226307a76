// The field states of an inspector page: what the page knows of each of its
// fields after reading the selected elements, two bits a field.
//
// FIELD_EMPTY   no element read yet;
// FIELD_SAME    every element read so far has the value the member holds;
// FIELD_CHANGED the user set the control since the page was last filled;
// FIELD_MIXED   the elements disagree (the member holds the field's marker).
//
// Filling a page merges each element's value into its member (Merge): the
// first value is taken, a later different one leaves the field's mixed
// marker. Applying writes only the fields the user changed. Plain data, any
// thread.
#pragma once

#include <cstdint>

enum FieldState : int {
    FIELD_EMPTY = 0,
    FIELD_SAME = 1,
    FIELD_CHANGED = 2,
    FIELD_MIXED = 3,
};

class CFieldStates {
public:
    // Field `field` (0 the first) is kept in bits 2 × field and 2 × field + 1.
    FieldState Get(int field) const { return static_cast<FieldState>((m_bits >> (2 * field)) & 3u); }
    void Set(int field, FieldState state) {
        m_bits = (m_bits & ~(3u << (2 * field))) | (static_cast<uint32_t>(state) << (2 * field));
    }
    bool IsChanged(int field) const { return Get(field) == FIELD_CHANGED; }
    bool IsMixed(int field) const { return Get(field) == FIELD_MIXED; }
    // Every field back to FIELD_EMPTY.
    void Reset() { m_bits = 0; }
    // Whether the first `count` fields are all FIELD_MIXED (a fill can stop).
    bool AllMixed(int count) const {
        for (int field = 0; field < count; ++field)
            if (!IsMixed(field))
                return false;
        return true;
    }
    // The states of fields 0 to 3 as one byte (the page's state byte);
    // byte n holds fields 4n to 4n + 3.
    uint8_t GetByte(int n = 0) const { return static_cast<uint8_t>(m_bits >> (8 * n)); }

    // The common merge of one element's `value` into `member`: an empty
    // field takes it (FIELD_SAME); a same field that differs takes `mixed`
    // (FIELD_MIXED); anything else keeps the member. Returns true when the
    // field became mixed by this value.
    template <class T, class U>
    bool Merge(int field, T& member, const U& value, const T& mixed) {
        switch (Get(field)) {
        case FIELD_EMPTY:
            member = value;
            Set(field, FIELD_SAME);
            return false;
        case FIELD_SAME:
            if (!(member == static_cast<T>(value))) {
                member = mixed;
                Set(field, FIELD_MIXED);
                return true;
            }
            return false;
        default:
            return false;
        }
    }
    // The same, but a mix keeps the first value in the member (fields whose
    // control shows mixed by a look of its own, such as an indeterminate
    // spin edit).
    template <class T, class U>
    bool MergeKeepFirst(int field, T& member, const U& value) {
        T first = member;
        if (Get(field) == FIELD_SAME && !(member == static_cast<T>(value))) {
            Set(field, FIELD_MIXED);
            member = first;
            return true;
        }
        return Merge(field, member, value, first);
    }

private:
    uint32_t m_bits = 0;   // up to 16 fields
};
