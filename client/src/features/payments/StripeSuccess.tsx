import { useEffect, useRef } from "react";
import { useSearchParams } from "react-router-dom";

import "./StripeSuccess.css";

/**
 * Where a paid checkout lands, inside the checkout window: tells the window that opened it (a
 * window of this app, so the message goes to our own origin only) and closes itself. Inside the
 * desktop host that origin is "lyravine://app", which WebKitGTK takes as a message target.
 */
export default function StripeSuccess() {
  const [query] = useSearchParams();
  const partyId = query.get("partyId") ?? undefined;
  const told = useRef(false);

  useEffect(() => {
    const opener = window.opener as Window | null;
    // Once: a development render runs effects twice.
    if (!opener || told.current) return;
    told.current = true;
    opener.postMessage({ type: "STRIPE_SUCCESS", partyId }, window.location.origin);
    window.close();
  }, [partyId]);

  return (
    <div className="stripe-success">
      <h1>Payment successful 🎉</h1>
    </div>
  );
}
