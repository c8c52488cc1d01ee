// Made from commands/command_list.toml by commands/make_command_list.py: edit the list, not this file.

/** Each command the page may call: the argument object it takes and the value it answers with. */
export interface CommandList {
  http_json: {
    args: {
      method: string;
      path: string;
      body?: unknown;
      headers?: Record<string, string> | null;
      timeoutMs?: number | null;
    };
    result: { status: number; body: unknown };
  };
  save_download: {
    args: {
      path: string;
      filename: string;
      saveId?: string | null;
    };
    result: { path: string };
  };
  cancel_save: {
    args: {
      saveId: string;
    };
    result: null;
  };
  save_text_file: {
    args: {
      filename: string;
      text: string;
    };
    result: { path: string };
  };
  studio_upload_begin: {
    args: Record<string, never>;
    result: string;
  };
  studio_upload_chunk: {
    args: {
      id: string;
      chunk: Uint8Array | readonly number[];
    };
    result: null;
  };
  studio_merge: {
    args: {
      jobId: string;
      layout: string;
      commentary: string;
      uploadId: string;
      webcamName: string;
    };
    result: { status: number; body: unknown };
  };
  logout: {
    args: Record<string, never>;
    result: null;
  };
  open_url: {
    args: {
      url: string;
      with?: never;
    };
    result: null;
  };
  reveal_item: {
    args: {
      path: string;
    };
    result: null;
  };
  open_saved_file: {
    args: {
      path: string;
    };
    result: null;
  };
  saved_file_exists: {
    args: {
      path: string;
    };
    result: boolean;
  };
  notify_finished: {
    args: {
      screen: string;
      title: string;
      body: string;
    };
    result: null;
  };
}
