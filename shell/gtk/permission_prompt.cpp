/*
 * Answers the web view's permission requests. Each request is sorted into a Permission, and
 * permission_answer decides from that and from whether the view's address is one of the program's
 * own. Allow and deny are answered at once; ask_user opens a dialog and leaves the request pending
 * until the user responds.
 */
#include "shell/gtk/permission_prompt.h"

#include <string>

#include "shell/permission_rules.h"
#include "shell/url_rules.h"

namespace quarn::shell {

namespace {

std::string question_for(WebKitUserMediaPermissionRequest* request) {
  return media_question(webkit_user_media_permission_is_for_video_device(request),
                        webkit_user_media_permission_is_for_audio_device(request));
}

// Returns while the question is still open: the reference taken on the request keeps it alive
// until the response handler is disconnected, which happens when the dialog is destroyed.
void show_dialog(GtkWindow* parent, WebKitPermissionRequest* request) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                             question_for(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)).c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", kMediaQuestionReason);
  gtk_window_set_title(GTK_WINDOW(dialog), kMediaQuestionTitle);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Deny", GTK_RESPONSE_REJECT, "_Allow", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer request) {
        // Closing the dialog without pressing a button also arrives here, with a response other
        // than ACCEPT, and so denies.
        if (response == GTK_RESPONSE_ACCEPT) {
          webkit_permission_request_allow(WEBKIT_PERMISSION_REQUEST(request));
        } else {
          webkit_permission_request_deny(WEBKIT_PERMISSION_REQUEST(request));
        }
        gtk_widget_destroy(GTK_WIDGET(dialog));
      }),
      g_object_ref(request), [](gpointer request, GClosure*) { g_object_unref(request); }, GConnectFlags(0));
  gtk_widget_show(dialog);
}

// A request for camera and microphone together counts as camera, since video is tested first;
// question_for still passes both flags on to the wording.
Permission permission_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    return webkit_user_media_permission_is_for_video_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request))
               ? Permission::camera
               : Permission::microphone;
  }
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return Permission::device_list;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return Permission::notifications;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return Permission::geolocation;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Permission::clipboard_read;
  return Permission::other;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer parent) {
  // The address can be null when nothing has been loaded; that counts as not being the program's
  // own page.
  const char* uri = webkit_web_view_get_uri(view);
  switch (permission_answer(permission_of(request), uri && is_app_uri(uri))) {
    case PermissionAnswer::ask_user:
      show_dialog(GTK_WINDOW(parent), request);
      break;
    case PermissionAnswer::allow:
      webkit_permission_request_allow(request);
      break;
    case PermissionAnswer::deny:
      webkit_permission_request_deny(request);
      break;
  }
  // TRUE stops WebKit's default handler, which would deny the request while the dialog is still
  // open.
  return TRUE;
}

}  // namespace

void ask_user_for_media(WebKitWebView* view, GtkWindow* parent) {
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), parent);
}

}  // namespace quarn::shell
