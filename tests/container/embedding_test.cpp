// Each control as an embedded object in a strict fake site: the order of the
// in-place activation calls, the window it makes and sizes, its teardown, and
// what it tells a container about itself.
#include "tests/container/controls.h"
#include "tests/container/fake_site.h"

#include "framework/bstr.h"
#include "framework/guid_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tav::testing {
namespace {

using calls = std::vector<std::string>;

class Embedding : public ::testing::TestWithParam<control_kind> {
protected:
    void SetUp() override { OleInitialize(nullptr); }
    void TearDown() override { OleUninitialize(); }

    const control_kind& kind() const { return GetParam(); }
    com_ptr<fake_site> site = make<fake_site>();

    ULONG site_references() {
        site->AddRef();
        return site->Release();
    }
    // In-place activation asks the site these, and nothing else.
    HRESULT activate(IOleObject* control, LONG verb = OLEIVERB_INPLACEACTIVATE) {
        site->expect({"CanInPlaceActivate", "OnInPlaceActivate", "GetWindow", "GetWindowContext"});
        return control->DoVerb(verb, nullptr, site.get(), 0, site->parent(), &site->position);
    }
};

HWND window_of(IUnknown* control) {
    com_ptr<IOleInPlaceObject> in_place;
    control->QueryInterface(IID_IOleInPlaceObject, in_place.put_void());
    HWND window = nullptr;
    in_place->GetWindow(&window);
    return window;
}

RECT rect_in_parent(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_P(Embedding, ActivatesInPlaceInTheOrderContainersExpectAndMakesAChildWindowThere) {
    auto control = make_control<IOleObject>(kind());
    ASSERT_TRUE(control);
    ASSERT_EQ(control->SetClientSite(site.get()), S_OK);
    EXPECT_EQ(window_of(control.get()), nullptr);

    ASSERT_EQ(activate(control.get()), S_OK);
    EXPECT_EQ(site->calls, (calls{"CanInPlaceActivate", "OnInPlaceActivate", "GetWindow", "GetWindowContext"}));
    HWND window = window_of(control.get());
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(GetParent(window), site->parent());
    EXPECT_TRUE(IsWindowVisible(window));
    const RECT placed = rect_in_parent(window);
    EXPECT_TRUE(EqualRect(&site->position, &placed));
    EXPECT_EQ(base_of(kind(), control.get()).window(), window);

    // Activating again keeps the one window and asks the site nothing new.
    ASSERT_EQ(activate(control.get(), OLEIVERB_SHOW), S_OK);
    EXPECT_EQ(window_of(control.get()), window);
    EXPECT_EQ(site->calls.size(), 4u);
}

TEST_P(Embedding, SetObjectRectsMovesAndSizesTheWindow) {
    auto control = make_control<IOleObject>(kind());
    control->SetClientSite(site.get());
    ASSERT_EQ(activate(control.get()), S_OK);
    com_ptr<IOleInPlaceObject> in_place;
    ASSERT_EQ(control.query(in_place), S_OK);
    const RECT smaller{30, 40, 30 + 200, 40 + 60};
    ASSERT_EQ(in_place->SetObjectRects(&smaller, &smaller), S_OK);
    RECT now = rect_in_parent(window_of(control.get()));
    EXPECT_TRUE(EqualRect(&smaller, &now));
    EXPECT_EQ(in_place->SetObjectRects(nullptr, &smaller), E_POINTER);
}

TEST_P(Embedding, ChangingAnElementRepaintsTheWindow) {
    auto control = make_control<IOleObject>(kind());
    control->SetClientSite(site.get());
    ASSERT_EQ(activate(control.get()), S_OK);
    HWND window = window_of(control.get());
    UpdateWindow(window);
    RECT pending{};
    ASSERT_FALSE(GetUpdateRect(window, &pending, FALSE));
    face& surface = base_of(kind(), control.get()).surface();
    surface.label(L"lblQuality").set_text(L"Good Quality");
    EXPECT_TRUE(GetUpdateRect(window, &pending, FALSE));
    UpdateWindow(window);
    EXPECT_FALSE(GetUpdateRect(window, &pending, FALSE));
}

TEST_P(Embedding, CloseAndReleasingTheSiteDestroyTheWindowAndKeepNoReference) {
    const ULONG alone = site_references();
    auto control = make_control<IOleObject>(kind());
    control->SetClientSite(site.get());
    ASSERT_EQ(activate(control.get()), S_OK);
    HWND window = window_of(control.get());

    site->expect({"OnInPlaceDeactivate"});
    ASSERT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(site->calls.back(), "OnInPlaceDeactivate");
    EXPECT_EQ(base_of(kind(), control.get()).window(), nullptr);
    ASSERT_EQ(control->SetClientSite(nullptr), S_OK);
    EXPECT_EQ(site_references(), alone);
    com_ptr<IOleClientSite> none;
    EXPECT_EQ(control->GetClientSite(none.put()), S_OK);
    EXPECT_FALSE(none);
}

TEST_P(Embedding, AContainerThatDestroysItsWindowFirstTakesTheControlsWindowWithIt) {
    auto control = make_control<IOleObject>(kind());
    control->SetClientSite(site.get());
    ASSERT_EQ(activate(control.get()), S_OK);
    HWND window = window_of(control.get());
    site->expect({"OnInPlaceDeactivate"});
    DestroyWindow(site->parent());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(base_of(kind(), control.get()).window(), nullptr);
    EXPECT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_EQ(site->calls.back(), "OnInPlaceDeactivate");
}

TEST_P(Embedding, AHostThatReleasesAnActiveControlLeavesNoWindowAndNoSiteReference) {
    const ULONG alone = site_references();
    const long objects = module::count();
    HWND window = nullptr;
    {
        auto control = make_control<IOleObject>(kind());
        control->SetClientSite(site.get());
        ASSERT_EQ(activate(control.get()), S_OK);
        window = window_of(control.get());
    }
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(site_references(), alone);
    EXPECT_EQ(module::count(), objects);  // the control is gone
}

TEST_P(Embedding, ActivationRefusedBySiteOrWithoutSiteMakesNoWindow) {
    auto control = make_control<IOleObject>(kind());
    EXPECT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, nullptr), E_UNEXPECTED);
    site->can_activate = S_FALSE;
    control->SetClientSite(site.get());
    EXPECT_TRUE(FAILED(activate(control.get())));
    EXPECT_EQ(site->calls, (calls{"CanInPlaceActivate"}));
    EXPECT_EQ(window_of(control.get()), nullptr);
    EXPECT_EQ(base_of(kind(), control.get()).window(), nullptr);
}

TEST_P(Embedding, UnknownVerbsAreAnsweredAsOleExpects) {
    auto control = make_control<IOleObject>(kind());
    control->SetClientSite(site.get());
    EXPECT_EQ(control->DoVerb(7, nullptr, site.get(), 0, site->parent(), &site->position), OLEOBJ_S_INVALIDVERB);
    EXPECT_EQ(control->DoVerb(-99, nullptr, site.get(), 0, site->parent(), &site->position), E_NOTIMPL);
    EXPECT_TRUE(site->calls.empty());
}

TEST_P(Embedding, OffersItsNaturalSizeInHimetricAndItsStatusFlags) {
    auto control = make_control<IOleObject>(kind());
    SIZEL extent{};
    ASSERT_EQ(control->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, twips_to_himetric(kind().width_twips));
    EXPECT_EQ(extent.cy, twips_to_himetric(kind().height_twips));
    com_ptr<IViewObject2> view;
    ASSERT_EQ(control.query(view), S_OK);
    SIZEL view_extent{};
    ASSERT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &view_extent), S_OK);
    EXPECT_EQ(view_extent.cx, extent.cx);

    SIZEL half{extent.cx / 2, extent.cy / 2};
    ASSERT_EQ(control->SetExtent(DVASPECT_CONTENT, &half), S_OK);
    ASSERT_EQ(control->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, half.cx);
    EXPECT_EQ(control->GetExtent(DVASPECT_ICON, &extent), DV_E_DVASPECT);

    DWORD status = 0;
    ASSERT_EQ(control->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 0x20191u);
    EXPECT_EQ(status, DWORD(131473));
}

TEST_P(Embedding, PersistsNothingAndAcceptsEveryWayOfLoading) {
    auto control = make_control<IPersistStreamInit>(kind());
    CLSID clsid{};
    ASSERT_EQ(control->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, *kind().clsid);
    EXPECT_EQ(control->InitNew(), S_OK);
    EXPECT_EQ(control->IsDirty(), S_FALSE);
    com_ptr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    EXPECT_EQ(control->Save(stream.get(), TRUE), S_OK);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(stat.cbSize.QuadPart, 0u);
    EXPECT_EQ(control->Load(stream.get()), S_OK);
    EXPECT_EQ(control->Load(static_cast<IStream*>(nullptr)), E_POINTER);
    ULARGE_INTEGER size{};
    EXPECT_EQ(control->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 0u);

    com_ptr<IPersistPropertyBag> bag;
    ASSERT_EQ(control.query(bag), S_OK);
    EXPECT_EQ(bag->InitNew(), S_OK);
    com_ptr<IPersistStorage> storage;
    ASSERT_EQ(control.query(storage), S_OK);
    EXPECT_EQ(storage->IsDirty(), S_FALSE);
    EXPECT_EQ(storage->InitNew(nullptr), E_POINTER);
}

TEST_P(Embedding, DescribesItsClassEventsAndErrorInformation) {
    auto control = make_control<IProvideClassInfo2>(kind());
    GUID source{};
    ASSERT_EQ(control->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, *kind().events);
    EXPECT_EQ(control->GetGUID(99, &source), E_INVALIDARG);
    com_ptr<ITypeInfo> info;
    ASSERT_EQ(control->GetClassInfo(info.put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, *kind().clsid);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    info->ReleaseTypeAttr(attr);

    com_ptr<ISupportErrorInfo> errors;
    ASSERT_EQ(control.query(errors), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(*kind().dual), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IOleObject), S_FALSE);

    com_ptr<IConnectionPointContainer> points;
    ASSERT_EQ(control.query(points), S_OK);
    com_ptr<IConnectionPoint> point;
    EXPECT_EQ(points->FindConnectionPoint(*kind().dual, point.put()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(points->FindConnectionPoint(*kind().events, point.put()), S_OK);
    IID iid{};
    point->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, *kind().events);
    com_ptr<IEnumConnectionPoints> all;
    ASSERT_EQ(points->EnumConnectionPoints(all.put()), S_OK);
    IConnectionPoint* listed[2] = {};
    ULONG fetched = 0;
    EXPECT_EQ(all->Next(2, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(listed[0], point.get());
    listed[0]->Release();
}

TEST_P(Embedding, AnswersEveryInterfaceWithOneIdentityAndOneReferenceCount) {
    auto control = make_control<IUnknown>(kind());
    // A base interface is answered by the first interface that derives from it.
    struct answer_case {
        const IID* iid;
        const IID* same_as;
    };
    const answer_case interfaces[] = {
        {&IID_IOleObject, nullptr},
        {&IID_IOleInPlaceObject, nullptr},
        {&IID_IOleInPlaceActiveObject, nullptr},
        {&IID_IOleWindow, &IID_IOleInPlaceObject},
        {&IID_IOleControl, nullptr},
        {&IID_IViewObject2, nullptr},
        {&IID_IViewObject, &IID_IViewObject2},
        {&IID_IPersistStreamInit, nullptr},
        {&IID_IPersistPropertyBag, nullptr},
        {&IID_IPersistStorage, nullptr},
        {&IID_IPersist, &IID_IPersistStreamInit},
        {&IID_IConnectionPointContainer, nullptr},
        {&IID_IProvideClassInfo2, nullptr},
        {&IID_IProvideClassInfo, &IID_IProvideClassInfo2},
        {&IID_ISupportErrorInfo, nullptr},
        {kind().dual, nullptr},
        {&IID_IDispatch, kind().dual},
    };
    std::vector<com_ptr<IUnknown>> answers;
    for (const answer_case& c : interfaces) {
        SCOPED_TRACE(text_of(*c.iid));
        com_ptr<IUnknown> answer;
        ASSERT_EQ(control->QueryInterface(*c.iid, answer.put_void()), S_OK);
        com_ptr<IUnknown> identity;
        answer->QueryInterface(IID_IUnknown, identity.put_void());
        EXPECT_EQ(identity.get(), control.get());
        if (c.same_as) {
            com_ptr<IUnknown> derived;
            control->QueryInterface(*c.same_as, derived.put_void());
            EXPECT_EQ(answer.get(), derived.get());
        }
        answers.push_back(std::move(answer));
    }
    // Every answer holds one reference of the same count as the control's own:
    // one more through the dual interface, one less through IUnknown.
    const auto held = static_cast<ULONG>(1 + std::size(interfaces));
    EXPECT_EQ(answers.back()->AddRef(), held + 1);
    EXPECT_EQ(control->Release(), held);

    // Interfaces of its kind that it does not implement, its own event
    // interface (it calls that one, on its sinks) and the other control's.
    const control_kind& other = kind().clsid == reg_tav.clsid ? ver_tav : reg_tav;
    const IID* refused[] = {&IID_IQuickActivate,        &IID_IPersistStream,     &IID_IPersistFile,
                            &IID_IViewObjectEx,         &IID_IOleInPlaceObjectWindowless,
                            &IID_IOleInPlaceSite,       &IID_IPointerInactive,   &IID_IProvideMultipleClassInfo,
                            &IID_IConnectionPoint,      &IID_IClassFactory,      &IID_IDataObject,
                            &IID_IRunnableObject,       &IID_IOleCache,          kind().events,
                            other.dual};
    for (const IID* iid : refused) {
        SCOPED_TRACE(text_of(*iid));
        void* none = reinterpret_cast<void*>(1);
        EXPECT_EQ(control->QueryInterface(*iid, &none), E_NOINTERFACE);
        EXPECT_EQ(none, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(BothControls, Embedding, ::testing::Values(reg_tav, ver_tav),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tav::testing
