// The click handler's table is constant (CONST_VTBL), as nothing ever changes it.
#define CONST_VTABLE
#include "shell/win32/toast_winrt.h"

#include <roapi.h>
#include <windows.data.xml.dom.h>
#include <windows.ui.notifications.h>
#include <winstring.h>

// Shorter names for the SDK's C declarations of what is used here.
typedef __x_ABI_CWindows_CUI_CNotifications_CIToastNotificationManagerStatics ToastManager;
typedef __x_ABI_CWindows_CUI_CNotifications_CIToastNotificationFactory ToastFactory;
typedef __x_ABI_CWindows_CUI_CNotifications_CIToastNotifier ToastNotifier;
typedef __x_ABI_CWindows_CUI_CNotifications_CIToastNotification ToastNotification;
typedef __x_ABI_CWindows_CData_CXml_CDom_CIXmlDocument XmlDocument;
typedef __x_ABI_CWindows_CData_CXml_CDom_CIXmlNodeList XmlNodeList;
typedef __x_ABI_CWindows_CData_CXml_CDom_CIXmlNode XmlNode;
typedef __x_ABI_CWindows_CData_CXml_CDom_CIXmlText XmlText;
typedef __FITypedEventHandler_2_Windows__CUI__CNotifications__CToastNotification_IInspectable ActivatedHandler;
typedef __FITypedEventHandler_2_Windows__CUI__CNotifications__CToastNotification_IInspectableVtbl ActivatedHandlerVtbl;
#define IID_ActivatedHandler IID___FITypedEventHandler_2_Windows__CUI__CNotifications__CToastNotification_IInspectable

// Skips null pointers, so one cleanup sequence serves however far the calls before it got. It does
// not clear the pointer; code that may look at it again must do so itself.
#define RELEASE(object)                            \
  do {                                             \
    if (object) (object)->lpVtbl->Release(object); \
  } while (0)

// The click handler. Windows calls it on a thread of its own, so it only posts to the window,
// which then handles the click on its own thread; it is agile for the same reason.
typedef struct {
  // Must stay the first member: the methods below receive an ActivatedHandler pointer and cast it
  // straight to ClickPoster.
  ActivatedHandler handler;
  // Starts at 1 for the toaster's own reference; Windows adds its own while a toast has the
  // handler registered.
  LONG references;
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
} ClickPoster;

// One pointer answers for all three interfaces: IAgileObject is a marker that adds no methods to
// IUnknown, and the handler's table begins with IUnknown's.
static HRESULT STDMETHODCALLTYPE poster_query_interface(ActivatedHandler* self, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_IAgileObject) || IsEqualIID(iid, &IID_ActivatedHandler)) {
    *object = self;
    // The pointer handed out carries a reference that the caller must release.
    self->lpVtbl->AddRef(self);
    return S_OK;
  }
  *object = NULL;
  return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE poster_add_ref(ActivatedHandler* self) {
  return (ULONG)InterlockedIncrement(&((ClickPoster*)self)->references);
}

static ULONG STDMETHODCALLTYPE poster_release(ActivatedHandler* self) {
  // The count can change on several threads at once, so only the call that brings it to 0 frees
  // the memory. The result is kept in a local because self is gone after that.
  const LONG left = InterlockedDecrement(&((ClickPoster*)self)->references);
  if (left == 0) HeapFree(GetProcessHeap(), 0, self);
  return (ULONG)left;
}

static HRESULT STDMETHODCALLTYPE poster_invoke(ActivatedHandler* self, ToastNotification* sender, IInspectable* args) {
  (void)sender;
  (void)args;
  const ClickPoster* poster = (const ClickPoster*)self;
  PostMessageW(poster->window, poster->message, poster->wparam, poster->lparam);
  return S_OK;
}

// The order is fixed by the interface: the three IUnknown methods, then Invoke.
static const ActivatedHandlerVtbl poster_vtbl = {poster_query_interface, poster_add_ref, poster_release, poster_invoke};

struct QuarnToaster {
  ToastManager* manager;
  ToastFactory* factory;
  ToastNotifier* notifier;
  ClickPoster* poster;
  // The last toast shown: Windows raises its click only while the program holds it.
  ToastNotification* shown;
  // Needed to take the click handler off again; it has a meaning only while shown is set.
  EventRegistrationToken shown_click;
};

// Gets a runtime class's activation factory as the interface asked for. The name string is needed
// only during the call, and WindowsDeleteString accepts the NULL left by a failed creation, so
// both outcomes share one exit.
static HRESULT factory_of(const wchar_t* class_name, REFIID iid, void** factory) {
  HSTRING name = NULL;
  HRESULT result = WindowsCreateString(class_name, (UINT32)wcslen(class_name), &name);
  if (SUCCEEDED(result)) result = RoGetActivationFactory(name, iid, factory);
  WindowsDeleteString(name);
  return result;
}

// Builds the toaster in stages, each run only if the one before succeeded: manager, factory, then
// the notifier for app_id. On failure the caller gets the HRESULT and a NULL toaster; on success
// it owns the toaster and ends it with quarn_toaster_close.
HRESULT quarn_toaster_open(const wchar_t* app_id, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                           QuarnToaster** toaster) {
  *toaster = NULL;
  // Zeroed memory matters: quarn_toaster_close reads the fields of a half-built toaster and skips
  // those still NULL.
  QuarnToaster* made = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *made);
  ClickPoster* poster = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *poster);
  if (!made || !poster) {
    HeapFree(GetProcessHeap(), 0, made);
    HeapFree(GetProcessHeap(), 0, poster);
    return E_OUTOFMEMORY;
  }
  poster->handler.lpVtbl = &poster_vtbl;
  poster->references = 1;
  poster->window = window;
  poster->message = message;
  poster->wparam = wparam;
  poster->lparam = lparam;
  // Stored before the first call that can fail beyond this point, because quarn_toaster_close
  // releases the poster without a null check.
  made->poster = poster;

  HRESULT result =
      factory_of(RuntimeClass_Windows_UI_Notifications_ToastNotificationManager,
                 &IID___x_ABI_CWindows_CUI_CNotifications_CIToastNotificationManagerStatics, (void**)&made->manager);
  if (SUCCEEDED(result)) {
    result = factory_of(RuntimeClass_Windows_UI_Notifications_ToastNotification,
                        &IID___x_ABI_CWindows_CUI_CNotifications_CIToastNotificationFactory, (void**)&made->factory);
  }
  if (SUCCEEDED(result)) {
    HSTRING id = NULL;
    result = WindowsCreateString(app_id, (UINT32)wcslen(app_id), &id);
    if (SUCCEEDED(result))
      result = made->manager->lpVtbl->CreateToastNotifierWithId(made->manager, id, &made->notifier);
    WindowsDeleteString(id);
  }
  if (FAILED(result)) {
    quarn_toaster_close(made);
    return result;
  }
  *toaster = made;
  return S_OK;
}

HRESULT quarn_toaster_enabled(QuarnToaster* toaster, BOOL* enabled) {
  // Read only after get_Setting has succeeded; on failure *enabled becomes FALSE and the caller
  // gets the error.
  enum __x_ABI_CWindows_CUI_CNotifications_CNotificationSetting setting;
  const HRESULT result = toaster->notifier->lpVtbl->get_Setting(toaster->notifier, &setting);
  *enabled = SUCCEEDED(result) && setting == NotificationSetting_Enabled;
  return result;
}

// The text goes in as a text node's data, so that the XML parser never reads it.
static HRESULT append_text(XmlDocument* document, XmlNode* element, const wchar_t* text) {
  HSTRING data = NULL;
  XmlText* text_node = NULL;
  XmlNode* node = NULL;
  XmlNode* appended = NULL;
  HRESULT result = WindowsCreateString(text, (UINT32)wcslen(text), &data);
  if (SUCCEEDED(result)) result = document->lpVtbl->CreateTextNode(document, data, &text_node);
  if (SUCCEEDED(result)) {
    // AppendChild takes an XmlNode, so the text node is asked for that interface, which gives a
    // second reference to release.
    result =
        text_node->lpVtbl->QueryInterface(text_node, &IID___x_ABI_CWindows_CData_CXml_CDom_CIXmlNode, (void**)&node);
  }
  if (SUCCEEDED(result)) result = element->lpVtbl->AppendChild(element, node, &appended);
  // AppendChild also returns a reference to the appended node. It is not used here but still has
  // to be released; the document keeps the node itself.
  RELEASE(appended);
  RELEASE(node);
  RELEASE(text_node);
  WindowsDeleteString(data);
  return result;
}

// The title in bold on the first line, the body on up to two more.
static HRESULT toast_content(ToastManager* manager, const wchar_t* title, const wchar_t* body, XmlDocument** content) {
  XmlDocument* document = NULL;
  XmlNodeList* lines = NULL;
  XmlNode* title_line = NULL;
  XmlNode* body_line = NULL;
  HSTRING tag = NULL;
  // This template has two text elements: item 0 takes the title and item 1 the body.
  HRESULT result = manager->lpVtbl->GetTemplateContent(manager, ToastTemplateType_ToastText02, &document);
  if (SUCCEEDED(result)) result = WindowsCreateString(L"text", 4, &tag);
  if (SUCCEEDED(result)) result = document->lpVtbl->GetElementsByTagName(document, tag, &lines);
  if (SUCCEEDED(result)) result = lines->lpVtbl->Item(lines, 0, &title_line);
  if (SUCCEEDED(result)) result = lines->lpVtbl->Item(lines, 1, &body_line);
  // A list answers an index past its end with no node rather than a failure.
  if (SUCCEEDED(result) && (!title_line || !body_line)) result = E_UNEXPECTED;
  if (SUCCEEDED(result)) result = append_text(document, title_line, title);
  if (SUCCEEDED(result)) result = append_text(document, body_line, body);
  // These release only the local references; the elements live on in the document, which passes to
  // the caller on success and is released on failure.
  RELEASE(body_line);
  RELEASE(title_line);
  RELEASE(lines);
  WindowsDeleteString(tag);
  if (FAILED(result)) {
    RELEASE(document);
    return result;
  }
  *content = document;
  return S_OK;
}

// Takes the click handler off the last toast and gives up the reference to it. Clearing the
// pointer makes a second call do nothing.
static void forget_shown(QuarnToaster* toaster) {
  if (!toaster->shown) return;
  toaster->shown->lpVtbl->remove_Activated(toaster->shown, toaster->shown_click);
  RELEASE(toaster->shown);
  toaster->shown = NULL;
}

// Builds the content, wraps it in a toast, attaches the click handler and shows it. A failure at
// one step skips the later ones and leaves the previously shown toast in place.
HRESULT quarn_toaster_show(QuarnToaster* toaster, const wchar_t* title, const wchar_t* body) {
  XmlDocument* content = NULL;
  ToastNotification* toast = NULL;
  EventRegistrationToken click = {0};
  HRESULT result = toast_content(toaster->manager, title, body, &content);
  if (SUCCEEDED(result)) result = toaster->factory->lpVtbl->CreateToastNotification(toaster->factory, content, &toast);
  // Attached before Show, so that a click made as soon as the toast appears already finds the
  // handler.
  if (SUCCEEDED(result)) result = toast->lpVtbl->add_Activated(toast, &toaster->poster->handler, &click);
  if (SUCCEEDED(result)) {
    result = toaster->notifier->lpVtbl->Show(toaster->notifier, toast);
    // The registration holds a reference to the poster, so a toast that was refused gives it back
    // before being released.
    if (FAILED(result)) toast->lpVtbl->remove_Activated(toast, click);
  }
  RELEASE(content);
  if (FAILED(result)) {
    RELEASE(toast);
    return result;
  }
  // The previous toast is dropped only now that the new one is up; from here on its clicks are no
  // longer posted.
  forget_shown(toaster);
  // The reference from CreateToastNotification moves to the toaster, so it is not released here.
  toaster->shown = toast;
  toaster->shown_click = click;
  return S_OK;
}

// Accepts NULL and also a toaster that quarn_toaster_open could not finish, as long as its poster
// is set.
void quarn_toaster_close(QuarnToaster* toaster) {
  if (!toaster) return;
  forget_shown(toaster);
  RELEASE(toaster->notifier);
  RELEASE(toaster->factory);
  RELEASE(toaster->manager);
  // Gives up only the toaster's reference: if Windows still holds one, the poster outlives the
  // toaster and frees itself on the last release.
  toaster->poster->handler.lpVtbl->Release(&toaster->poster->handler);
  HeapFree(GetProcessHeap(), 0, toaster);
}
