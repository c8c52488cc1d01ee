/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_BUY_CREDITS_URL?: string;
}
