import { useState } from "react";

import { reportFailure, showNotice } from "../../components/alerts";
import { ReportNotSent, sendReport } from "../../services/reports";

interface ReportDialogProps {
  ownerId: string;
  ownerName: string;
  onClose(): void;
}

/** Asks why the profile is reported and stores the report; a failed send keeps the text. */
export function ReportDialog({ ownerId, ownerName, onClose }: ReportDialogProps) {
  const [reason, setReason] = useState("");
  const [sending, setSending] = useState(false);

  async function send() {
    setSending(true);
    try {
      await sendReport(ownerId, reason);
      showNotice("Report sent. Thank you.");
      onClose();
    } catch (failure) {
      if (failure instanceof ReportNotSent) {
        reportFailure(
          failure.code === "signed-out" ? "Bitte logge dich ein." : "Please describe the problem.",
        );
      } else {
        reportFailure("The report could not be sent.", {
          prefix: "❌ Report failed:",
          cause: failure,
        });
      }
    } finally {
      setSending(false);
    }
  }

  return (
    <div className="artist-dialog-backdrop">
      <div className="artist-dialog" role="dialog" aria-modal="true" aria-label="Report">
        <h2>Report {ownerName}</h2>
        <textarea
          placeholder="What is wrong with this profile?"
          value={reason}
          onChange={(event) => setReason(event.target.value)}
        />
        <div className="artist-dialog-buttons">
          <button type="button" onClick={onClose}>
            Cancel
          </button>
          <button type="button" disabled={sending} onClick={() => void send()}>
            Send Report
          </button>
        </div>
      </div>
    </div>
  );
}
