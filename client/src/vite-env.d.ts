/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_SERVICE_URL: string;
  readonly VITE_GATE_PASSWORD_SALT: string;
  readonly VITE_GATE_PASSWORD_SHA256: string;
  readonly VITE_VOICE_APP_ID: string;
  readonly VITE_AVATAR_URL: string;
  readonly VITE_IP_ECHO_URL: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
