// The playlist controls' icons, drawn like the shared ones in components/icons.
import { Icon } from "../../components/icons";

export function EyeIcon() {
  return (
    <Icon>
      <path d="M12 5C6.5 5 2.7 9 1.5 12c1.2 3 5 7 10.5 7s9.3-4 10.5-7C21.3 9 17.5 5 12 5zm0 11a4 4 0 1 1 0-8 4 4 0 0 1 0 8z" />
    </Icon>
  );
}

export function CrossedEyeIcon() {
  return (
    <Icon>
      <path d="M3.3 2 2 3.3l3.2 3.2C3.4 7.9 2.2 9.8 1.5 12c1.2 3 5 7 10.5 7 1.9 0 3.6-.5 5-1.2l3.7 3.7 1.3-1.3zM12 16a4 4 0 0 1-3.4-6.1l5.5 5.5c-.6.4-1.3.6-2.1.6zm0-11c5.5 0 9.3 4 10.5 7-.5 1.3-1.4 2.8-2.7 4.1l-3.9-3.9A4 4 0 0 0 10.8 8L8.4 5.6C9.5 5.2 10.7 5 12 5z" />
    </Icon>
  );
}

export function HeartIcon({ filled }: { filled: boolean }) {
  return (
    <Icon className={filled ? "icon is-filled" : "icon"}>
      {filled ? (
        <path d="M12 21 3.5 12.7A5.3 5.3 0 0 1 12 5.6a5.3 5.3 0 0 1 8.5 7.1z" />
      ) : (
        <path d="M12 21 3.5 12.7A5.3 5.3 0 0 1 12 5.6a5.3 5.3 0 0 1 8.5 7.1zm0-2.8 7-6.9a3.3 3.3 0 0 0-5.6-3.9L12 9l-1.4-1.6A3.3 3.3 0 0 0 5 11.3z" />
      )}
    </Icon>
  );
}

export function CopyIcon() {
  return (
    <Icon>
      <path d="M8 3h11a2 2 0 0 1 2 2v11h-2V5H8zM4 7h11a2 2 0 0 1 2 2v11a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V9a2 2 0 0 1 2-2zm0 2v11h11V9z" />
    </Icon>
  );
}

export function SharedIcon() {
  return (
    <Icon>
      <path d="M9 11a4 4 0 1 1 0-8 4 4 0 0 1 0 8zm7.5 0a3.5 3.5 0 1 1 0-7 3.5 3.5 0 0 1 0 7zM1 20c0-3.3 3.6-6 8-6s8 2.7 8 6v1H1zm17 1v-1c0-1.7-.7-3.3-2-4.6 3.6.2 7 2 7 4.6v1z" />
    </Icon>
  );
}

export function LeaveIcon() {
  return (
    <Icon>
      <path d="M10 3h9a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2h-9v-2h9V5h-9zm-.6 4.6L11 9l-2 2h8v2H9l2 2-1.6 1.4L4.8 12z" />
    </Icon>
  );
}
