#pragma once
// The face of a control: a layout fixed at design time of picture boxes,
// circle shapes and labels, in twips, and their contents. Behaviour code reaches
// an element by name (and index, for arrays) at every use and keeps no
// reference to it; the face repaints its control when an element changes and
// draws itself into any device context, window or not.
#include <windows.h>

#include <ocidl.h>

#include "framework/com_ptr.h"
#include "framework/twips.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

struct twips_rect {
    float left;
    float top;
    float width;
    float height;
};

// The index of an element that is not part of an array.
inline constexpr int no_index = -1;

// Told when an element's content changes, so its control can repaint what
// the change covers and no more: the element's bounds, in twips, less `inset`
// pixels on every side that the change leaves as they were.
class face_observer {
public:
    virtual void face_changed(const twips_rect& area, int inset) noexcept = 0;

protected:
    ~face_observer() = default;
};

class face;

class face_element {
public:
    face_element(face& owner, std::wstring_view name, int index, twips_rect bounds, int tab_position);
    face_element(const face_element&) = delete;
    face_element& operator=(const face_element&) = delete;

    std::wstring_view name() const noexcept { return name_; }
    int index() const noexcept { return index_; }
    const twips_rect& bounds() const noexcept { return bounds_; }
    // -1 when the element takes no part in the tab order.
    int tab_position() const noexcept { return tab_position_; }

protected:
    ~face_element() = default;
    // The element's bounds less `inset` pixels on every side need repainting.
    void changed(int inset = 0) const noexcept;

private:
    face& owner_;
    std::wstring name_;
    int index_;
    twips_rect bounds_;
    int tab_position_;
};

// The sunken border of a picture box, in pixels on every side: two lines.
inline constexpr int picture_box_edge = 2;

// A picture box: shows its picture fitted to the inside of its border, or nothing.
class face_picture final : public face_element {
public:
    using face_element::face_element;

    IPictureDisp* picture() const noexcept { return picture_.get(); }
    // Takes a reference of its own; the previous picture is released. Null clears.
    // The same picture again repaints the box: its pixels may have changed.
    void set_picture(IPictureDisp* picture) noexcept;
    void clear_picture() noexcept { set_picture(nullptr); }

private:
    com_ptr<IPictureDisp> picture_;
};

// A circle filled solid with a colour laid out 0x00BBGGRR.
class face_shape final : public face_element {
public:
    face_shape(face& owner, std::wstring_view name, int index, twips_rect bounds, COLORREF fill, bool visible);

    COLORREF fill_colour() const noexcept { return fill_; }
    void set_fill_colour(COLORREF colour) noexcept;
    bool visible() const noexcept { return visible_; }
    void set_visible(bool visible) noexcept;

private:
    COLORREF fill_;
    bool visible_;
};

// A line of text.
class face_label final : public face_element {
public:
    face_label(face& owner, std::wstring_view name, int index, twips_rect bounds, int tab_position,
               std::wstring_view caption);

    std::wstring_view text() const noexcept { return text_; }
    // Throws std::bad_alloc; the old text stays then.
    void set_text(std::wstring_view text);

private:
    std::wstring text_;
};

// The pixels that `area` covers when the face is drawn with its top left
// corner at origin: every element draws inside its own.
RECT to_pixels(const twips_rect& area, POINT origin, twips_per_pixel scale) noexcept;

class face {
public:
    // The natural size of the surface, in twips.
    face(float width, float height) noexcept : width_(width), height_(height) {}
    face(const face&) = delete;
    face& operator=(const face&) = delete;

    float width() const noexcept { return width_; }
    float height() const noexcept { return height_; }

    // The layout, built once when the control is made.
    face_picture& add_picture(std::wstring_view name, int index, twips_rect bounds, int tab_position);
    face_shape& add_shape(std::wstring_view name, int index, twips_rect bounds, COLORREF fill, bool visible);
    face_label& add_label(std::wstring_view name, int index, twips_rect bounds, int tab_position,
                          std::wstring_view caption);

    // Lookups at every use. A name the face does not have raises invalid
    // argument; an index it does not have raises subscript out of range. Both
    // throw hresult_error with the description, which guarded() sets when it
    // turns it into the call's failure (nothing is set on the thread before).
    face_picture& picture(std::wstring_view name, int index = no_index);
    face_shape& shape(std::wstring_view name, int index = no_index);
    face_label& label(std::wstring_view name, int index = no_index);

    // The elements that take part in the tab order, in that order.
    std::vector<const face_element*> tab_order() const;

    void set_observer(face_observer* observer) noexcept { observer_ = observer; }

    // Draws the surface with its top left corner at origin, at the given
    // twips per pixel, clipped to clip. Whatever lies outside clip is not drawn;
    // nothing moves or scales with it. `zoom` is how many of the DC's units
    // stand for one pixel of the screen: borders, outlines and the label's font
    // grow with it, as the elements do with the smaller scale. Any DC, a
    // metafile's included: nothing is made compatible with it.
    void draw(HDC dc, POINT origin, const RECT& clip, twips_per_pixel scale, float zoom = 1.0f) const noexcept;

private:
    friend class face_element;
    void element_changed(const twips_rect& area, int inset) const noexcept {
        if (observer_) observer_->face_changed(area, inset);
    }

    float width_;
    float height_;
    std::vector<std::unique_ptr<face_picture>> pictures_;
    std::vector<std::unique_ptr<face_shape>> shapes_;
    std::vector<std::unique_ptr<face_label>> labels_;
    face_observer* observer_ = nullptr;
};

}  // namespace tav
