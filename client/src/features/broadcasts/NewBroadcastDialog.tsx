interface Props {
  text: string;
  onChange(text: string): void;
  onSend(): void;
  onCancel(): void;
}

/** Writing a broadcast; the text lives with the view, so cancelling keeps it. */
export function NewBroadcastDialog({ text, onChange, onSend, onCancel }: Props) {
  return (
    <div className="broadcast-dialog-backdrop">
      <div
        className="broadcast-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="new-broadcast"
      >
        <h2 id="new-broadcast">New Broadcast</h2>
        <textarea
          placeholder="What's on your mind?"
          value={text}
          rows={5}
          onChange={(event) => onChange(event.target.value)}
        />
        <div className="broadcast-dialog-buttons">
          <button type="button" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="broadcast-send" onClick={onSend}>
            Send
          </button>
        </div>
      </div>
    </div>
  );
}
