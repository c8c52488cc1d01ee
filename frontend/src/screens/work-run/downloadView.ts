/** Where a running download shows its progress; a download screen backs it with its state. */
export interface DownloadView {
  setStage(line: string): void;
  setPercent(percent: number | undefined): void;
  setError(message: string): void;
  setSavedPath(path: string): void;
}
