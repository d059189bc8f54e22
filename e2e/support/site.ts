/** A demo account as `lyravine-server seed --demo` prints it. */
export interface DemoAccount {
  email: string;
  password: string;
  uid: string;
}

/** What the global setup hands every test file. */
export interface Site {
  /** The origin that serves both the built client and the platform service. */
  baseUrl: string;
  listener: DemoAccount;
  artist: DemoAccount;
  /** Every demo account, e.g. the other listeners who support the demo artists. */
  people: DemoAccount[];
}

declare module "vitest" {
  export interface ProvidedContext {
    site: Site;
  }
}

/** The access gate's password; the e2e build of the client keeps only its salted hash. */
export const kGatePassword = "Lyra2026";
