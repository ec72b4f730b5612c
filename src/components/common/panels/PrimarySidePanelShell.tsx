import type { ReactNode } from 'react';
import type { PrimaryPanelId } from '../../../configs/ui/primaryPanelRegistry';
import { PrimaryPanelHeader } from './PrimaryPanelHeader';
import './PrimaryPanelShell.css';

/** The wide-screen form of a primary panel: a fixed side panel next to the navigation bar. */
export function PrimarySidePanelShell({
  panelId,
  open,
  title,
  leftSlot,
  rightSlot,
  children,
}: {
  panelId: PrimaryPanelId;
  open: boolean;
  title: string;
  leftSlot?: ReactNode;
  rightSlot?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <aside
      className="nv-side-panel"
      data-open={open ? 'true' : 'false'}
      data-nv-side-panel={panelId}
      aria-label={title}
      aria-hidden={!open}
      inert={!open}
    >
      <PrimaryPanelHeader title={title} leftSlot={leftSlot} rightSlot={rightSlot} narrow={false} />
      <div className="nv-side-panel__content" data-nv-panel-scroll="true" data-nv-panel-content-scroll>
        {children}
      </div>
    </aside>
  );
}
