#include "framework/face.h"

#include "framework/error.h"

#include <algorithm>

namespace tav {
namespace {

template <class Element>
Element& find(const std::vector<std::unique_ptr<Element>>& elements, std::wstring_view name, int index) {
    bool named = false;
    for (const auto& element : elements) {
        if (element->name() != name) continue;
        named = true;
        if (element->index() == index) return *element;
    }
    if (!named) throw hresult_error{E_INVALIDARG, L"The face has no element of that name"};
    throw hresult_error::of(error_kind::subscript_out_of_range);
}

}  // namespace

face_element::face_element(face& owner, std::wstring_view name, int index, twips_rect bounds, int tab_position)
    : owner_(owner), name_(name), index_(index), bounds_(bounds), tab_position_(tab_position) {}

void face_element::changed(int inset) const noexcept { owner_.element_changed(bounds_, inset); }

void face_picture::set_picture(IPictureDisp* picture) noexcept {
    // The same picture set again may hold new pixels (an SDK can reuse one
    // object): only an empty box that stays empty has nothing to repaint.
    if (!picture && !picture_) return;
    if (picture != picture_.get()) picture_ = com_ptr<IPictureDisp>::from(picture);
    changed(picture_box_edge);  // the border stays as it is
}

face_shape::face_shape(face& owner, std::wstring_view name, int index, twips_rect bounds, COLORREF fill,
                       bool visible)
    : face_element(owner, name, index, bounds, -1), fill_(fill), visible_(visible) {}

void face_shape::set_fill_colour(COLORREF colour) noexcept {
    if (colour == fill_) return;
    fill_ = colour;
    changed();
}

void face_shape::set_visible(bool visible) noexcept {
    if (visible == visible_) return;
    visible_ = visible;
    changed();
}

face_label::face_label(face& owner, std::wstring_view name, int index, twips_rect bounds, int tab_position,
                       std::wstring_view caption)
    : face_element(owner, name, index, bounds, tab_position), text_(caption) {}

void face_label::set_text(std::wstring_view text) {
    if (text == text_) return;
    text_.assign(text);
    changed();
}

face_picture& face::add_picture(std::wstring_view name, int index, twips_rect bounds, int tab_position) {
    return *pictures_.emplace_back(std::make_unique<face_picture>(*this, name, index, bounds, tab_position));
}

face_shape& face::add_shape(std::wstring_view name, int index, twips_rect bounds, COLORREF fill, bool visible) {
    return *shapes_.emplace_back(std::make_unique<face_shape>(*this, name, index, bounds, fill, visible));
}

face_label& face::add_label(std::wstring_view name, int index, twips_rect bounds, int tab_position,
                            std::wstring_view caption) {
    return *labels_.emplace_back(std::make_unique<face_label>(*this, name, index, bounds, tab_position, caption));
}

face_picture& face::picture(std::wstring_view name, int index) { return find(pictures_, name, index); }
face_shape& face::shape(std::wstring_view name, int index) { return find(shapes_, name, index); }
face_label& face::label(std::wstring_view name, int index) { return find(labels_, name, index); }

std::vector<const face_element*> face::tab_order() const {
    std::vector<const face_element*> order;
    for (const auto& e : pictures_) order.push_back(e.get());
    for (const auto& e : shapes_) order.push_back(e.get());
    for (const auto& e : labels_) order.push_back(e.get());
    std::erase_if(order, [](const face_element* e) { return e->tab_position() < 0; });
    std::sort(order.begin(), order.end(),
              [](const face_element* a, const face_element* b) { return a->tab_position() < b->tab_position(); });
    return order;
}

}  // namespace tav
